// The active device's volume in the device menu: a mute button and a slider, through the
// playback commands, so they drive whichever device plays.
import { Volume1, Volume2, VolumeX } from "lucide-react";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackState } from "../playbackState";

export function DeviceVolumeRow() {
  const { volume, isMuted } = usePlaybackState();
  const shown = isMuted ? 0 : volume;
  const Icon = shown === 0 ? VolumeX : shown < 0.5 ? Volume1 : Volume2;
  return (
    <div className="flex items-center gap-3 border-t border-white/10 px-4 py-3">
      <button
        type="button"
        aria-label={shown === 0 ? "Unmute" : "Mute"}
        onClick={() => playbackCommands.toggleMute()}
        className="rounded-full p-1 text-textMuted hover:text-textBase outline-none focus-visible:ring-2 focus-visible:ring-brand"
      >
        <Icon className="size-4" aria-hidden />
      </button>
      <input
        type="range"
        min={0}
        max={100}
        step={1}
        value={Math.round(shown * 100)}
        aria-label="Volume"
        onChange={(e) => playbackCommands.setVolume(Number(e.currentTarget.value) / 100)}
        className="h-1 flex-1 cursor-pointer accent-brand"
      />
    </div>
  );
}
