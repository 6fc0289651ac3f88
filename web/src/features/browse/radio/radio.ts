// Starting and retuning radio stations. Part of the main bundle; the requests themselves
// live in the discovery actions, loaded on first use.
import { toTrackViews } from "@/api";
import type { RadioSeedType, RadioStation, RadioTune } from "@/api/contracts";
import { useUIStore } from "@/features/notify";
import { randomUuid, usePlayerStore, type QueueItem } from "@/features/player";
import { bareId } from "@/features/songs";

export const startRadioFailedMessage = "Couldn't start that radio. Try again in a moment.";
export const retuneFailedMessage = "Couldn't save that tuning.";
export const radioBatchSize = 20;

const loadActions = () => import("./discoveryActions");

function isStationContext(stationId: string): boolean {
  const context = usePlayerStore.getState().context;
  return context.type === "radio" && context.id === stationId;
}

/** Starts a station from a song, artist, album or playlist and plays its first songs. */
export async function startRadio(seedType: RadioSeedType, seedId: string): Promise<RadioStation | null> {
  const id = seedType === "artist" ? bareId(seedId) : seedId;
  const answer = await loadActions()
    .then((actions) => actions.startRadioAction(seedType, id))
    .catch(() => null);
  const ui = useUIStore.getState();
  if (!answer || answer.tracks.length === 0) {
    ui.showError(startRadioFailedMessage);
    return null;
  }
  const tracks = toTrackViews(answer.tracks);
  usePlayerStore.getState().playTrack(tracks[0], {
    context: { type: "radio", id: answer.station.id, label: answer.station.title },
    contextTracks: tracks,
  });
  ui.showToast(`Playing ${answer.station.title}`, "success");
  return answer.station;
}

/** The ids a new batch must leave out: history, then the queue up to the current song. */
export function radioExcludeIds(history: readonly string[], queue: readonly { track: { id: string } }[], queueIndex: number): string[] {
  const ids = [...history, ...queue.slice(0, Math.max(0, queueIndex + 1)).map((item) => item.track.id)];
  const seen = new Set<string>();
  for (const id of ids) {
    const bare = bareId(id);
    if (bare !== "") seen.add(bare);
    if (seen.size >= 300) break;
  }
  return [...seen];
}

/** Saves a station's tuning; when it is playing, the songs after the current one follow it. */
export async function retuneRadio(station: RadioStation, tune: RadioTune): Promise<RadioStation | null> {
  const actions = await loadActions().catch(() => null);
  const updated = actions ? await actions.retuneRadioAction(station.id, tune).catch(() => null) : null;
  if (!actions || !updated) {
    useUIStore.getState().showError(retuneFailedMessage);
    return null;
  }
  if (isStationContext(station.id)) {
    const player = usePlayerStore.getState();
    const exclude = radioExcludeIds(player.history, player.queue, player.queueIndex);
    const next = await actions.nextRadioAction(station.id, exclude, radioBatchSize).catch(() => null);
    // The user may have moved on to something else while the batch was loading.
    if (next && next.tracks.length > 0 && isStationContext(station.id)) {
      const items: QueueItem[] = toTrackViews(next.tracks).map((track) => ({
        uid: randomUuid(),
        track,
        addedByUserId: null,
        source: "context",
      }));
      usePlayerStore.getState().setUpcomingQueue(items);
    }
  }
  return updated;
}
