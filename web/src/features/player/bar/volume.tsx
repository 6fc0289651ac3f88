// The mute button and volume slider of the player bar and of the device picker's menu;
// both drive the device that plays, through the playback commands.
import { useEffect, useRef } from "react";
import { Tooltip, VolumeHighIcon, VolumeLowIcon, VolumeMutedIcon, cn } from "@/design";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackState } from "../playbackState";
import { controlButton } from "./PlayerControls";

function VolumeIcon({ level, className }: { level: number; className?: string }) {
  if (level <= 0) return <VolumeMutedIcon className={className} />;
  return level < 0.5 ? <VolumeLowIcon className={className} /> : <VolumeHighIcon className={className} />;
}

/** How far one notch of the mouse wheel over the slider moves the volume. */
export const volumeWheelStep = 0.05;

/** The volume after a wheel turn of `deltaY` (up is louder): the next whole step above or below, within 0..1. */
export function volumeAfterWheel(level: number, deltaY: number): number {
  if (deltaY === 0) return level;
  // The slack keeps a level that sits on a step (0.55 read back as 0.5499999) on it.
  const steps = level / volumeWheelStep;
  const next = deltaY < 0 ? Math.floor(steps + 1e-6) + 1 : Math.ceil(steps - 1e-6) - 1;
  return Math.min(1, Math.max(0, next * volumeWheelStep));
}

/**
 * Turns the mouse wheel over the slider into volume steps. The listener is not passive, so the
 * turn does not also scroll what lies behind the slider (the device menu).
 */
function useWheelVolume(level: number) {
  const area = useRef<HTMLDivElement>(null);
  const current = useRef(level);
  current.current = level;
  useEffect(() => {
    const element = area.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY === 0) return;
      event.preventDefault();
      playbackCommands.setVolume(volumeAfterWheel(current.current, event.deltaY));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);
  return area;
}

/** The mute button and the volume slider; `label` names the slider. */
export function VolumeSlider({ label, sliderClassName }: { label: string; sliderClassName?: string }) {
  const { volume, isMuted } = usePlaybackState();
  const level = isMuted ? 0 : volume;
  const percent = Math.round(level * 100);
  const muteLabel = level === 0 ? "Unmute" : "Mute";
  const wheelArea = useWheelVolume(level);
  return (
    <>
      <Tooltip content={muteLabel}>
        <button type="button" aria-label={muteLabel} onClick={() => playbackCommands.toggleMute()} className={controlButton}>
          <VolumeIcon level={level} className="size-4" />
        </button>
      </Tooltip>
      <div ref={wheelArea} className={cn("group/volume relative h-4 w-24", sliderClassName)}>
        <div aria-hidden className="absolute inset-x-0 top-1/2 h-1 -translate-y-1/2 overflow-hidden rounded-full bg-white/15">
          <div className="h-full rounded-full bg-textBright group-hover/volume:bg-brand" style={{ width: `${percent}%` }} />
        </div>
        <span
          aria-hidden
          className="pointer-events-none absolute top-1/2 size-3 -translate-x-1/2 -translate-y-1/2 rounded-full bg-textBright opacity-0 group-hover/volume:opacity-100 group-has-[:focus-visible]/volume:opacity-100"
          style={{ left: `${percent}%` }}
        />
        <input
          type="range"
          aria-label={label}
          min={0}
          max={1}
          step={0.01}
          value={level}
          onChange={(event) => playbackCommands.setVolume(Number(event.currentTarget.value))}
          className="absolute inset-0 h-full w-full cursor-pointer opacity-0"
        />
      </div>
    </>
  );
}

/** The volume of the device playing, inside the device picker's menu. */
export function DeviceVolumeRow() {
  const { remote } = usePlaybackState();
  return (
    <div className="flex items-center gap-2 px-3 py-2">
      <VolumeSlider label={remote ? `Volume on ${remote.name}` : "Volume"} sliderClassName="flex-1" />
    </div>
  );
}

