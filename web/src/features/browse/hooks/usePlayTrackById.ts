// Plays a catalogue song, album or playlist known only by its id.
import { useCallback, useRef, useState } from "react";
import { apiEndpoints, bareTrackId, toTrackView, toTrackViews, type TrackView } from "@/api";
import { player, type PlaybackContext } from "../playback";

export const playErrorMessages: Record<string, string> = {
  unauthenticated: "Your session expired. Sign in again to keep listening.",
  not_found: "That track is no longer available from the provider.",
  not_a_track: "Only songs can be played directly.",
  write_failed: "We could not add that track to your library.",
  empty: "There is nothing to play here yet.",
};
export const playbackUnavailableMessage = "Playback is unavailable right now.";
export const firstBatchSize = 10;
export const restOfQueueDelayMs = 100;

export type CatalogEntityType = "track" | "album" | "playlist";
type Resolved<T> = { ok: true; value: T } | { ok: false; reason: string };

const messageOf = (reason: string) => playErrorMessages[reason] ?? playbackUnavailableMessage;

export async function resolveTrackById(id: unknown): Promise<Resolved<TrackView>> {
  const trimmed = typeof id === "string" ? id.trim() : "";
  if (trimmed === "" || trimmed.length > 128) return { ok: false, reason: "not_found" };
  const result = await apiEndpoints.fetchTrackDetail(trimmed);
  if (result.ok) return { ok: true, value: toTrackView(result.value.track) };
  return { ok: false, reason: result.failure.code === "unauthenticated" ? "unauthenticated" : "not_found" };
}

async function resolveCollection(kind: "album" | "playlist", id: string): Promise<Resolved<{ tracks: TrackView[]; label: string }>> {
  if (kind === "album") {
    const result = await apiEndpoints.fetchAlbumDetail(id);
    if (!result.ok) return { ok: false, reason: "not_found" };
    return { ok: true, value: { tracks: toTrackViews(result.value.tracks), label: result.value.title } };
  }
  const result = await apiEndpoints.fetchPlaylistDetail(id);
  if (!result.ok || result.value.detail === null) return { ok: false, reason: "not_found" };
  const { detail } = result.value;
  return { ok: true, value: { tracks: detail.entries.map((entry) => toTrackView(entry.track)), label: detail.name } };
}

export function usePlayTrackById() {
  const [isLoading, setIsLoading] = useState(false);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const busy = useRef(false);

  const play = useCallback(async (id: string, context?: PlaybackContext, entityType: CatalogEntityType = "track") => {
    if (busy.current || !player.canControl()) return;
    busy.current = true;
    setIsLoading(true);
    setErrorMessage(null);
    try {
      if (entityType === "album" || entityType === "playlist") {
        const bareId = bareTrackId(id) || id;
        const resolved = await resolveCollection(entityType, bareId);
        if (!resolved.ok) return setErrorMessage(messageOf(resolved.reason));
        const { tracks, label } = resolved.value;
        const [first] = tracks;
        if (!first) return setErrorMessage(messageOf("empty"));
        player.playTrack(first, { contextTracks: tracks.slice(0, firstBatchSize), context: { type: entityType, id: bareId, label } });
        if (tracks.length > firstBatchSize) {
          const rest = tracks.slice(firstBatchSize);
          setTimeout(() => player.enqueueTracks(rest, "context"), restOfQueueDelayMs);
        }
        return;
      }
      const resolved = await resolveTrackById(id);
      if (!resolved.ok) return setErrorMessage(messageOf(resolved.reason));
      if (context) player.playTrack(resolved.value, { context });
      else player.playTrack(resolved.value);
    } catch {
      setErrorMessage(playbackUnavailableMessage);
    } finally {
      busy.current = false;
      setIsLoading(false);
    }
  }, []);

  return { isLoading, errorMessage, play };
}
