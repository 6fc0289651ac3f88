// The rows of a playlist as its song list holds them: songs, their added-at labels, their
// playlist entry ids and added-at times, side by side so that one index names one row.
import { toTrackView, type TrackView } from "@/api";
import type { BlendPlaylistDetail } from "@/api/contracts";

export type PlaylistDetail = NonNullable<BlendPlaylistDetail["detail"]>;

export interface Rows {
  tracks: TrackView[];
  labels: string[];
  ids: string[];
  addedMs: number[];
}

const addedAtFormat = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", year: "numeric" });
export const addedAtLabel = (ms: number) => (Number.isFinite(ms) ? addedAtFormat.format(ms) : "");

/**
 * The added-at labels of many rows. Formatting a date is the costly step of a long list's
 * rows and a playlist's songs are mostly added in batches, so each local day is formatted once.
 */
export function addedAtLabels(addedMs: readonly number[]): string[] {
  const byDay = new Map<number, string>();
  return addedMs.map((ms) => {
    if (!Number.isFinite(ms)) return "";
    const date = new Date(ms);
    const day = date.getFullYear() * 10_000 + date.getMonth() * 100 + date.getDate();
    let label = byDay.get(day);
    if (label === undefined) {
      label = addedAtFormat.format(ms);
      byDay.set(day, label);
    }
    return label;
  });
}

export function rowsOf(detail: PlaylistDetail): Rows {
  const addedMs = detail.entries.map((entry) => Date.parse(entry.addedAt));
  return {
    tracks: detail.entries.map((entry) => toTrackView(entry.track)),
    labels: addedAtLabels(addedMs),
    ids: detail.entries.map((entry) => entry.playlistTrackId),
    addedMs,
  };
}

/** The rows without the one at `index`. */
export function withoutRow(rows: Rows, index: number): Rows {
  return {
    tracks: rows.tracks.filter((_, at) => at !== index),
    labels: rows.labels.filter((_, at) => at !== index),
    ids: rows.ids.filter((_, at) => at !== index),
    addedMs: rows.addedMs.filter((_, at) => at !== index),
  };
}
