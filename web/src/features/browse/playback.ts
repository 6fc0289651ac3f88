// What the browsing screens ask of the player: a few verbs and the current track. The
// verbs are looked up on the player store when called, so screens keep working while the
// store grows; a verb the store does not have yet does nothing.
import { useShallow } from "zustand/react/shallow";
import { bareTrackId, type TrackView } from "@/api";
import type { PlaybackContextType } from "@/api/contracts";
import { usePlayerStore } from "@/features/player";

export interface PlaybackContext {
  type: PlaybackContextType;
  id: string | null;
  label: string | null;
}

export interface PlayTrackOptions {
  contextTracks?: TrackView[];
  context?: PlaybackContext;
}

type QueueSource = "user" | "context";

interface PlayerVerbs {
  playTrack(track: TrackView, options?: PlayTrackOptions): void;
  resume(): void;
  pause(): void;
  addToQueue(track: TrackView, source?: QueueSource): void;
  playNow(track: TrackView, source?: QueueSource): void;
  enqueueTracks(tracks: TrackView[], source?: QueueSource): void;
  prefetchStreamUrl(id: string): void;
  jam: { canControlPlayback?: boolean } | null;
}

const verbs = () => usePlayerStore.getState() as unknown as Partial<PlayerVerbs>;

export const player = {
  playTrack: (track: TrackView, options?: PlayTrackOptions) => verbs().playTrack?.(track, options),
  pause: () => verbs().pause?.(),
  resume: () => verbs().resume?.(),
  addToQueue: (track: TrackView) => verbs().addToQueue?.(track, "user"),
  playNow: (track: TrackView) => verbs().playNow?.(track, "user"),
  enqueueTracks: (tracks: TrackView[], source: QueueSource) => verbs().enqueueTracks?.(tracks, source),
  prefetchStreamUrl: (id: string) => verbs().prefetchStreamUrl?.(id),
  /** No shared session is bound, or the bound one lets this listener control playback. */
  canControl: () => {
    const jam = verbs().jam;
    return jam == null || jam.canControlPlayback === true;
  },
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
  return usePlayerStore((state) => {
    const jam = (state as unknown as Partial<PlayerVerbs>).jam;
    return jam == null || jam.canControlPlayback === true;
  });
}
