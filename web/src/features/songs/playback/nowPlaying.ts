// What the browsing screens ask of the player: a few verbs and the current track.
import { useShallow } from "zustand/react/shallow";
import { bareTrackId, type TrackView } from "@/api";
import { isJamControlDenied, usePlayerStore, type PlaybackContext, type PlayTrackOptions } from "@/features/player";

export type { PlaybackContext, PlayTrackOptions };

type QueueSource = "user" | "context";

const store = () => usePlayerStore.getState();

export const player = {
  playTrack: (track: TrackView, options?: PlayTrackOptions) => store().playTrack(track, options),
  pause: () => store().pause(),
  resume: () => store().resume(),
  addToQueue: (track: TrackView) => store().addToQueue(track, "user"),
  playNow: (track: TrackView) => store().playNow(track, "user"),
  enqueueTracks: (tracks: TrackView[], source: QueueSource) => store().enqueueTracks(tracks, source),
  /** No shared session is bound, or the bound one lets this listener control playback. */
  canControl: () => !isJamControlDenied(store()),
};

/** The current track's bare id and whether it plays; re-renders only when these change. */
export function useNowPlaying(): { currentId: string | null; isPlaying: boolean } {
  return usePlayerStore(
    useShallow((state) => ({
      currentId: state.nowPlaying ? bareTrackId(state.nowPlaying.id) : null,
      isPlaying: state.isPlaying,
    })),
  );
}

export function useCanControlPlayback(): boolean {
  return usePlayerStore((state) => !isJamControlDenied(state));
}
