import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiEndpoints, type ApiResult } from "@/api";
import type { RadioStation, RadioStationTracks, RadioTune, Track } from "@/api/contracts";
import { useUIStore } from "@/features/notify";
import { usePlayerStore, type QueueItem } from "@/features/player";
import { trackView } from "@/testing/catalogTracks";
import { radioExcludeIds, retuneRadio, startRadio, startRadioFailedMessage } from "./radio";
import { neutralTune, stationBarHeights, tuneChips } from "./tune";

const stationId = "7f3c2a10-1b2c-4d5e-8f90-123456789abc";

function station(extra: Partial<RadioStation> = {}): RadioStation {
  return {
    id: stationId,
    seedType: "artist",
    seedId: "a1",
    title: "Artist 1 Radio",
    subtitle: "With Artist 2 and more",
    artworkUrls: [],
    tune: neutralTune,
    lastPlayedAt: null,
    ...extra,
  };
}

const asTrack = (n: number) => ({ ...trackView(n), encodedTrack: null, isrc: null }) as unknown as Track;
const ok = <T>(value: T): Promise<ApiResult<T>> => Promise.resolve({ ok: true, value });
const failed = <T>(): Promise<ApiResult<T>> => Promise.resolve({ ok: false, failure: { code: "http_error", message: "no" } } as ApiResult<T>);
const item = (n: number): QueueItem => ({ uid: `u${n}`, track: trackView(n), addedByUserId: null, source: "context" }) as QueueItem;

let toasts: { message: string; variant?: string }[] = [];
const playTrack = vi.fn();
const setUpcomingQueue = vi.fn();

beforeEach(() => {
  toasts = [];
  playTrack.mockReset();
  setUpcomingQueue.mockReset();
  useUIStore.setState({ showToast: (message: string, variant?: string) => void toasts.push({ message, variant }) } as never);
  usePlayerStore.setState({ playTrack, setUpcomingQueue, context: { type: "unknown", id: null, label: null }, history: [], queue: [], queueIndex: -1 } as never);
});

afterEach(() => vi.restoreAllMocks());

describe("stationBarHeights", () => {
  it.each([
    ["a", [0.652208, 0.72369, 0.796382], 0.9565, 1],
    [stationId, [0.795901, 0.807843, 0.776382], 0.722892, 0.766291],
  ])("pins the bars of %j with the product in double precision", (id, firstThree, fifth, last) => {
    const heights = stationBarHeights(id);
    expect(heights).toHaveLength(22);
    firstThree.forEach((height, i) => expect(heights[i]).toBeCloseTo(height, 5));
    // Integer-exact arithmetic would give 0.495060 and 0.740787 (for "a") here.
    expect(heights[5]).toBeCloseTo(fifth, 5);
    expect(heights[21]).toBeCloseTo(last, 5);
  });
});

describe("tuneChips", () => {
  it.each<[string, RadioTune, string[]]>([
    ["neutral", neutralTune, []],
    ["discover and high", { selection: "discover", variety: "high", filters: [] }, ["Discover", "High variety"]],
    ["familiar, low, two filters", { selection: "familiar", variety: "low", filters: ["deep_cuts", "pump_up"] }, ["Familiar", "Low variety", "Deep cuts", "Pump-up"]],
  ])("%s", (_, tune, chips) => expect(tuneChips(tune)).toEqual(chips));
});

describe("startRadio", () => {
  it("sends only the bare id of a prefixed artist and plays the station under its radio context", async () => {
    const start = vi.spyOn(apiEndpoints, "startRadioStation").mockReturnValue(ok<RadioStationTracks>({ station: station(), tracks: [asTrack(1), asTrack(2)] }));
    await expect(startRadio("artist", "tarvello:artist:a1")).resolves.toEqual(station());
    expect(start).toHaveBeenCalledWith("artist", "a1", undefined);
    expect(playTrack).toHaveBeenCalledWith(expect.objectContaining({ id: trackView(1).id }), {
      context: { type: "radio", id: stationId, label: "Artist 1 Radio" },
      contextTracks: [expect.objectContaining({ id: trackView(1).id }), expect.objectContaining({ id: trackView(2).id })],
    });
    expect(toasts).toEqual([{ message: "Playing Artist 1 Radio", variant: "success" }]);
  });

  it("keeps other seed ids whole", async () => {
    const start = vi.spyOn(apiEndpoints, "startRadioStation").mockReturnValue(ok<RadioStationTracks>({ station: station(), tracks: [asTrack(1)] }));
    await startRadio("album", "tarvello:album:x");
    expect(start).toHaveBeenCalledWith("album", "tarvello:album:x", undefined);
  });

  it.each([
    ["a failed request", () => failed<RadioStationTracks>()],
    ["a station without songs", () => ok<RadioStationTracks>({ station: station(), tracks: [] })],
    ["a thrown failure", () => Promise.reject(new Error("boom"))],
  ])("says so and plays nothing after %s", async (_, answer) => {
    vi.spyOn(apiEndpoints, "startRadioStation").mockImplementation(answer as never);
    await expect(startRadio("track", "t1")).resolves.toBeNull();
    expect(playTrack).not.toHaveBeenCalled();
    expect(toasts).toEqual([{ message: startRadioFailedMessage, variant: "error" }]);
  });
});

describe("retuneRadio", () => {
  const tune: RadioTune = { selection: "discover", variety: "high", filters: [] };

  it("excludes history then the queue up to the current song, bare, without duplicates, at most 300", () => {
    const history = ["tarvello:track:t9", "t1", ...Array.from({ length: 320 }, (_, i) => `h${i}`)];
    const ids = radioExcludeIds(history, [item(1), item(2), item(3)], 1);
    expect(ids.slice(0, 3)).toEqual(["t9", "t1", "h0"]);
    expect(ids).toHaveLength(300);
    expect(radioExcludeIds(["t2"], [item(1), item(2), item(3)], 1)).toEqual(["t2", "t1"]);
  });

  it("replaces only the songs after the current one while the station plays", async () => {
    usePlayerStore.setState({ context: { type: "radio", id: stationId, label: "x" }, history: ["tarvello:track:t7"], queue: [item(1), item(2)], queueIndex: 0 } as never);
    vi.spyOn(apiEndpoints, "retuneRadioStation").mockReturnValue(ok({ station: station({ tune }) }));
    const next = vi.spyOn(apiEndpoints, "fetchRadioNext").mockReturnValue(ok<RadioStationTracks>({ station: station(), tracks: [asTrack(5)] }));
    await expect(retuneRadio(station(), tune)).resolves.toEqual(station({ tune }));
    expect(next).toHaveBeenCalledWith(stationId, ["t7", "t1"], 20);
    expect(setUpcomingQueue).toHaveBeenCalledWith([expect.objectContaining({ track: expect.objectContaining({ id: trackView(5).id }), source: "context", addedByUserId: null })]);
  });

  it("leaves the queue alone when the listener moved to something else while the batch loaded", async () => {
    usePlayerStore.setState({ context: { type: "radio", id: stationId, label: "x" }, queue: [item(1)], queueIndex: 0 } as never);
    vi.spyOn(apiEndpoints, "retuneRadioStation").mockReturnValue(ok({ station: station({ tune }) }));
    vi.spyOn(apiEndpoints, "fetchRadioNext").mockImplementation(async () => {
      usePlayerStore.setState({ context: { type: "album", id: "alb", label: "Album" } } as never);
      return { ok: true, value: { station: station(), tracks: [asTrack(5)] } };
    });
    await retuneRadio(station(), tune);
    expect(setUpcomingQueue).not.toHaveBeenCalled();
  });

  it("does not touch the queue of another station and reports a refused tuning", async () => {
    const next = vi.spyOn(apiEndpoints, "fetchRadioNext");
    vi.spyOn(apiEndpoints, "retuneRadioStation").mockReturnValue(ok({ station: station({ tune }) }));
    await retuneRadio(station(), tune);
    expect(next).not.toHaveBeenCalled();

    vi.spyOn(apiEndpoints, "retuneRadioStation").mockReturnValue(failed());
    await expect(retuneRadio(station(), tune)).resolves.toBeNull();
    expect(toasts).toEqual([{ message: "Couldn't save that tuning.", variant: "error" }]);
  });
});
