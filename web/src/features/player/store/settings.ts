// The listener's playback settings: volume, mute, repeat, crossfade and the account's preferences.
import type { GetPlayerState, PlayerActions, PlayerFields, SetPlayerState } from "../playerTypes";
import { clamp01 } from "../queue/queueItems";

export type SettingsActions = Pick<
  PlayerActions,
  "setVolume" | "setCrossfadeDuration" | "toggleMute" | "cycleRepeatMode" | "hydratePreferences"
>;

export function settingsActions(set: SetPlayerState, get: GetPlayerState): SettingsActions {
  return {
    setVolume(volume) {
      const value = clamp01(volume);
      set({ volume: value, isMuted: value === 0 });
    },

    setCrossfadeDuration(ms) {
      set({ crossfadeDurationMs: Math.max(0, ms) });
    },

    toggleMute() {
      set({ isMuted: !get().isMuted });
    },

    cycleRepeatMode() {
      const order = { off: "context", context: "track", track: "off" } as const;
      set({ repeatMode: order[get().repeatMode] });
    },

    hydratePreferences(prefs) {
      const state = get();
      const update: Partial<PlayerFields> = {};
      if (prefs.autoplay !== undefined) update.autoplay = prefs.autoplay;
      if (prefs.gaplessPlayback !== undefined) update.gaplessPlayback = prefs.gaplessPlayback;
      if (prefs.volumeNormalization !== undefined) update.volumeNormalization = prefs.volumeNormalization;
      if (prefs.autoResume !== undefined) update.autoResume = prefs.autoResume;
      if (prefs.rememberQueue !== undefined) update.rememberQueue = prefs.rememberQueue;
      if (prefs.crossfadeSeconds !== undefined) update.crossfadeDurationMs = prefs.crossfadeSeconds * 1000;
      if (prefs.defaultVolume !== undefined && !state.isPlaying && state.status === "idle") {
        update.volume = clamp01(prefs.defaultVolume / 100);
      }
      set(update);
    },
  };
}
