// The Media Session mirror, where the runtime has one: the current track and state shown to
// the system, and its actions sent to the store. In the desktop host on Linux the web view is
// kept off the session bus, so the host's own controls (fed by the media bridge) are the ones
// the system shows; this stays for runtimes where it does reach the system.
import { resolveArtworkUrl } from "@/api";
import { usePlayerStore } from "../playerStore";
import type { PlayerState } from "../playerTypes";

const mediaActions = ["play", "pause", "nexttrack", "previoustrack", "seekto"] as const;

export function startMediaSessionMirror(session: MediaSession): () => void {
  const store = usePlayerStore;
  const showTrack = (track: PlayerState["nowPlaying"]) => {
    if (!track || typeof MediaMetadata === "undefined") {
      session.metadata = null;
      return;
    }
    session.metadata = new MediaMetadata({
      title: track.title,
      artist: track.artists.map((a) => a.name).join(", "),
      album: track.albumTitle ?? "",
      artwork: track.artworkUrl === null ? [] : [{ src: resolveArtworkUrl(track.artworkUrl, 512), sizes: "512x512" }],
    });
  };
  const showState = () => {
    const { isPlaying, duration, progress } = store.getState();
    session.playbackState = isPlaying ? "playing" : "paused";
    if (duration > 0 && typeof session.setPositionState === "function") {
      try {
        session.setPositionState({ duration: duration / 1000, position: Math.min(progress, duration) / 1000, playbackRate: 1 });
      } catch {
        // A position the runtime refuses is left out.
      }
    }
  };
  const unsubscribeTrack = store.subscribe((s) => s.nowPlaying, showTrack, { fireImmediately: true });
  const unsubscribeState = store.subscribe(
    (s) => `${s.isPlaying ? "1" : "0"}|${Math.round(s.duration)}|${Math.floor(s.progress / 1000)}`,
    showState,
    { fireImmediately: true },
  );
  const player = () => store.getState();
  const handlers: Record<(typeof mediaActions)[number], MediaSessionActionHandler> = {
    play: () => player().resume(),
    pause: () => player().pause(),
    nexttrack: () => player().next(),
    previoustrack: () => player().previous(),
    seekto: (details) => {
      if (details.seekTime != null) player().seek(Math.round(details.seekTime * 1000));
    },
  };
  for (const action of mediaActions) {
    try {
      session.setActionHandler(action, handlers[action]);
    } catch {
      // An action the runtime does not know.
    }
  }
  return () => {
    unsubscribeTrack();
    unsubscribeState();
    // The session stops with the signed-in application: nothing is loaded for the system any
    // more, whatever the store still holds for the next sign-in.
    session.metadata = null;
    session.playbackState = "none";
    for (const action of mediaActions) {
      try {
        session.setActionHandler(action, null);
      } catch {
        // As above.
      }
    }
  };
}
