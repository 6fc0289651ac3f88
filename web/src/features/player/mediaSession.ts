// The page's half of the system's media controls: it reports the local player's track and
// play state to the host (`media_update`, `media_clear`), which shows them in the system's
// controls and the tray, and turns the host's "tarvello://media-command" events back into
// playback commands, for the remote device being controlled or for this computer's player.
import { z } from "zod";
import { invoke, listen } from "@/host";
import { playbackCommands } from "./playbackCommands";
import { usePlayerStore } from "./playerStore";

export const mediaCommandEvent = "tarvello://media-command";
export const mediaRefreshMs = 5000;

export interface NowPlaying {
  title: string;
  artist: string;
  album: string | null;
  artworkUrl: string | null;
  isPlaying: boolean;
  positionMs: number;
  durationMs: number;
}

/** A press on the system's controls, as the host reports it. */
export const MediaCommand = z.object({ action: z.string(), positionMs: z.number().optional() });
export type MediaCommand = z.infer<typeof MediaCommand>;

const whole = (ms: number) => Math.max(0, Math.round(Number.isFinite(ms) ? ms : 0));

export function currentNowPlaying(): NowPlaying | null {
  const { nowPlaying, isPlaying, progress } = usePlayerStore.getState();
  if (!nowPlaying) return null;
  return {
    title: nowPlaying.title,
    artist: nowPlaying.artists.map((a) => a.name).join(", "),
    album: nowPlaying.albumTitle ?? null,
    artworkUrl: nowPlaying.artworkUrl ?? null,
    isPlaying,
    positionMs: whole(progress),
    durationMs: whole(nowPlaying.durationMs),
  };
}

function signatureOf(playing: NowPlaying): string {
  return [playing.title, playing.artist, playing.album ?? "", String(playing.isPlaying)].join("|");
}

export function sendMediaUpdate(playing: NowPlaying): void {
  invoke("media_update", { playing }).catch(() => undefined);
}

export function sendMediaClear(): void {
  invoke("media_clear").catch(() => undefined);
}

export function handleMediaCommand(payload: MediaCommand | null | undefined): void {
  const action = payload?.action;
  const positionMs = payload?.positionMs;
  const hasPosition = typeof positionMs === "number" && Number.isFinite(positionMs);
  if (playbackCommands.isRemote()) {
    switch (action) {
      case "play":
        return playbackCommands.play();
      case "pause":
      case "stop":
        return playbackCommands.pause();
      case "toggle":
        return playbackCommands.togglePlayback();
      case "next":
        return playbackCommands.next();
      case "previous":
        return playbackCommands.previous();
      case "seek":
        if (hasPosition) playbackCommands.seek(positionMs);
        return;
      default:
        return;
    }
  }
  const player = usePlayerStore.getState();
  switch (action) {
    case "play":
      return player.resume();
    case "pause":
    case "stop":
      return player.pause();
    case "toggle":
      return player.togglePlayback();
    case "next":
      return player.next();
    case "previous":
      return player.previous();
    case "seek":
      if (hasPosition) player.seek(whole(positionMs));
      return;
    default:
      return;
  }
}

/**
 * Starts reporting to the host and taking its commands; the answer stops both. `earlier` are
 * commands the page took for the player before it was loaded, handled in order once it listens.
 */
export function startMediaSessionBridge(earlier: readonly MediaCommand[] = []): () => void {
  let signature = "";
  const check = () => {
    const playing = currentNowPlaying();
    if (!playing) {
      if (signature !== "") {
        signature = "";
        sendMediaClear();
      }
      return;
    }
    const next = signatureOf(playing);
    if (next === signature) return;
    signature = next;
    sendMediaUpdate(playing);
  };
  check();
  const unsubscribe = usePlayerStore.subscribe(check);
  const timer = setInterval(() => {
    const playing = currentNowPlaying();
    if (playing?.isPlaying) sendMediaUpdate(playing);
  }, mediaRefreshMs);

  let stopped = false;
  let unlisten: (() => void) | null = null;
  listen(mediaCommandEvent, MediaCommand, handleMediaCommand).then(
    (remove) => {
      if (stopped) remove();
      else unlisten = remove;
    },
    () => undefined,
  );
  for (const command of earlier) handleMediaCommand(command);

  return () => {
    stopped = true;
    unsubscribe();
    clearInterval(timer);
    unlisten?.();
    unlisten = null;
    sendMediaClear();
  };
}
