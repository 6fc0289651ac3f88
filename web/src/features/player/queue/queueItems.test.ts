import { beforeEach, describe, expect, it, vi } from "vitest";
import { getPersonalizedRecommendationsAction } from "@/api";
import { initialPlayerFields } from "../playerStore";
import { track, tracks } from "@/testing/player";
import type { PlayerFields } from "../playerTypes";
import {
  clamp01,
  fetchSmartShuffleTracks,
  knownTrackIds,
  makeQueueItem,
  queueSignature,
  radioStationIdOf,
  smartShuffleSeedIds,
} from "./queueItems";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);

function state(ids: string[], index: number, history: string[] = [], extra: Partial<PlayerFields> = {}): PlayerFields {
  const queue = ids.map((id) => makeQueueItem(track(id), "context"));
  return { ...initialPlayerFields, queue, queueIndex: index, nowPlaying: queue[index]?.track ?? null, history, ...extra };
}

beforeEach(() => recommend.mockReset());

describe("queue building blocks", () => {
  it("numbers uids page-wide in base 36 with a random tail", () => {
    vi.spyOn(Math, "random").mockReturnValue(0.123456789);
    const first = makeQueueItem(track("a"), "user");
    const second = makeQueueItem(track("a"), "user");
    expect(first).toMatchObject({ addedByUserId: null, source: "user" });
    expect(first.uid).toMatch(/^q[0-9a-z]+4fzzzx$/);
    expect(second.uid).not.toBe(first.uid);
    expect(Number.parseInt(second.uid.slice(1, -6), 36)).toBe(Number.parseInt(first.uid.slice(1, -6), 36) + 1);
  });

  it.each([
    ["an empty player", null, [], -1, "off", "off", "|-1|off|off|"],
    ["prefixed ids become bare", "tarvello:track:a1", ["a1", "x:b2"], 0, "off", "off", "a1|0|off|off|a1,b2"],
    ["the modes in order", "a", ["a"], 0, "smart", "track", "a|0|smart|track|a"],
  ])("queueSignature of %s", (_name, now, ids, index, shuffle, repeat, signature) => {
    expect(queueSignature(now, ids, index, shuffle, repeat)).toBe(signature);
  });

  it("takes the radio station from a radio context with an id", () => {
    expect(radioStationIdOf({ context: { type: "radio", id: "st", label: null } })).toBe("st");
    expect(radioStationIdOf({ context: { type: "radio", id: null, label: null } })).toBeNull();
    expect(radioStationIdOf({ context: { type: "album", id: "al", label: null } })).toBeNull();
  });

  it("seeds from the current track, the played part newest first, then history", () => {
    expect(smartShuffleSeedIds(state(["A", "B", "C"], 1, ["X", "Y"]))).toEqual(["B", "A", "X", "Y"]);
    expect(smartShuffleSeedIds(state(["a", "b", "c", "d"], 3, ["x:a", "", "e", "f", "g"]))).toEqual(["d", "c", "b", "a", "e"]);
    expect(smartShuffleSeedIds(state([], -1))).toEqual([]);
  });

  it("knows the queue's and the history's bare ids, queue first", () => {
    expect([...knownTrackIds(state(["x:a", "b"], 0, ["c", "a"]))]).toEqual(["a", "b", "c"]);
  });

  it("clamps to 0..1", () => {
    expect([clamp01(-1), clamp01(0.5), clamp01(2)]).toEqual([0, 0.5, 1]);
  });
});

describe("fetchSmartShuffleTracks", () => {
  it("asks nothing without seeds", async () => {
    expect(await fetchSmartShuffleTracks(state([], -1), 5, "discover")).toEqual([]);
    expect(recommend).not.toHaveBeenCalled();
  });

  it("sends the first 200 known ids and drops every known track from the answer", async () => {
    const history = Array.from({ length: 250 }, (_, i) => `h${i}`);
    recommend.mockResolvedValue([...tracks("new", "x:a", "h240")]);
    const radio = state(["a"], 0, history, { context: { type: "radio", id: "st", label: null } });
    const answer = await fetchSmartShuffleTracks(radio, 10, "continue");
    expect(answer.map((item) => item.id)).toEqual(["new"]);
    const [seeds, limit, mode, exclude, station] = recommend.mock.calls[0];
    expect([seeds, limit, mode, station]).toEqual([["a", "h0", "h1", "h2", "h3"], 10, "continue", "st"]);
    expect(exclude).toHaveLength(200);
  });
});
