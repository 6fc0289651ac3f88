import { describe, expect, it, vi } from "vitest";
import { getPersonalizedRecommendationsAction } from "@/api";
import { usePlayerStore } from "../playerStore";
import { player, playingQueue, queueIds, startEachCaseAfresh, settle, track, tracks } from "@/testing/player";
import type { QueueItem, Track } from "../playerTypes";
import { makeQueueItem } from "./queueItems";
import { loadSmartShuffleRecommendations, scheduleSmartShuffleRefill } from "./smartShuffle";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);

function deferred() {
  let resolve!: (tracks: Track[]) => void;
  const promise = new Promise<Track[]>((done) => (resolve = done));
  return { promise, resolve };
}

const ids = (prefix: string, count: number) => Array.from({ length: count }, (_, i) => `${prefix}${i + 1}`);
const setState = (partial: object) => usePlayerStore.setState(partial);

startEachCaseAfresh(recommend);

describe("turning Smart Shuffle on", () => {
  async function turnSmartOn() {
    usePlayerStore.setState({ shuffle: "normal" });
    player().toggleShuffle();
    await settle();
  }

  it.each([
    [30, 20],
    [120, 60],
  ])("with %i upcoming items asks for %i, seeded by the first 10", async (upcoming, limit) => {
    playingQueue(["now", ...ids("u", upcoming)], 0);
    await turnSmartOn();
    expect(recommend).toHaveBeenCalledWith(ids("u", 10), limit, "discover", ["now", ...ids("u", upcoming)].slice(0, 200), null);
  });

  it("weaves the answer into the upcoming items: U1, R1, U2, R2, U3, R3, R4, R5", async () => {
    recommend.mockResolvedValue(tracks("r1", "r2", "r3", "r4", "r5"));
    playingQueue(["p", "now", "u1", "u2", "u3"], 1);
    await turnSmartOn();
    expect(queueIds()).toEqual(["p", "now", "u1", "r1", "u2", "r2", "u3", "r3", "r4", "r5"]);
    expect(player().queue.filter((item) => item.source === "smart")).toHaveLength(5);
    expect(player().isFetchingRecommendations).toBe(false);
    expect(localStorage.getItem("tarvello:queue")).toBeNull();
  });

  it("with nothing upcoming appends what the current track brings", async () => {
    recommend.mockResolvedValue(tracks("r1", "r2"));
    playingQueue(["x:now"], 0);
    await turnSmartOn();
    expect(recommend).toHaveBeenCalledWith(["now"], 20, "discover", ["now"], null);
    expect(queueIds()).toEqual(["x:now", "r1", "r2"]);
  });

  it("with nothing playing and nothing upcoming adds nothing", async () => {
    await turnSmartOn();
    expect(recommend).not.toHaveBeenCalled();
    expect(player().queue).toEqual([]);
  });

  it("drops the answer when Smart Shuffle was turned off meanwhile", async () => {
    const answer = deferred();
    recommend.mockReturnValue(answer.promise);
    playingQueue(["now", "u1"], 0);
    await turnSmartOn();
    usePlayerStore.setState({ shuffle: "off" });
    answer.resolve(tracks("r1"));
    await settle();
    expect(queueIds()).toEqual(["now", "u1"]);
  });
});

describe("the refill", () => {
  function smartAhead(count: number): QueueItem[] {
    return [makeQueueItem(track("now"), "context"), ...ids("s", count).map((id) => makeQueueItem(track(id), "smart"))];
  }

  it.each([
    [27, 25, "s20"],
    [24, 29, "s24"],
  ])("with %i Smart Shuffle items ahead and 5 answers leaves %i", async (ahead, after, lastKept) => {
    recommend.mockResolvedValue(tracks("r1", "r2", "r3", "r4", "r5"));
    playingQueue(smartAhead(ahead), 0, { shuffle: "smart" });
    scheduleSmartShuffleRefill("now", player, setState);
    await vi.advanceTimersByTimeAsync(800);
    await settle();
    const smart = player().queue.filter((item) => item.source === "smart");
    expect(smart).toHaveLength(after);
    expect(smart[after - 6].track.id).toBe(lastKept);
    expect(queueIds().slice(-5)).toEqual(["r1", "r2", "r3", "r4", "r5"]);
    expect(player().isFetchingRecommendations).toBe(false);
  });

  it("three track changes within 800 ms lead to one refill, seeded by the last track", async () => {
    playingQueue(["a", "b", "c", "d", "e", "f", "g", "h"], 0, { shuffle: "smart" });
    player().next();
    vi.advanceTimersByTime(300);
    player().next();
    vi.advanceTimersByTime(300);
    player().next();
    await vi.advanceTimersByTimeAsync(799);
    expect(recommend).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(recommend).toHaveBeenCalledTimes(1);
    expect(recommend.mock.calls[0][0]).toEqual(["d"]);
    expect(recommend.mock.calls[0][1]).toBe(5);
  });

  it("does nothing once Smart Shuffle is off or a jam is bound", async () => {
    playingQueue(smartAhead(3), 0, { shuffle: "off" });
    scheduleSmartShuffleRefill("now", player, setState);
    await vi.advanceTimersByTimeAsync(800);
    expect(recommend).not.toHaveBeenCalled();
  });
});

describe("the top-up", () => {
  it("fetches at once when at most two items follow, appends and remembers the queue", async () => {
    recommend.mockResolvedValue(tracks("r1", "r2"));
    playingQueue(["a", "b", "c"], 0, { shuffle: "smart" });
    player().next();
    expect(player().isFetchingRecommendations).toBe(true);
    await settle();
    expect(recommend).toHaveBeenCalledWith(["b", "a"], 5, "discover", ["a", "b", "c"], null);
    expect(queueIds()).toEqual(["a", "b", "c", "r1", "r2"]);
    expect(player().isFetchingRecommendations).toBe(false);
    expect(JSON.parse(localStorage.getItem("tarvello:queue") ?? "[]")).toHaveLength(5);
  });
});

describe("the end of the queue", () => {
  it("drops an answer that arrives after the user picked another track", async () => {
    const answer = deferred();
    recommend.mockReturnValue(answer.promise);
    playingQueue(["a"], 0, { autoplay: true });
    player().next();
    player().playTrack(track("z"));
    const after = player();
    answer.resolve(tracks("r1"));
    await settle();
    expect(queueIds()).toEqual(["z"]);
    expect(player().nowPlaying).toBe(after.nowPlaying);
    expect(player()).toMatchObject({ isFetchingRecommendations: false, status: "loading" });
  });

  it("stops paused at the start when nothing comes", async () => {
    playingQueue(["a", "b"], 1, { shuffle: "smart", progress: 9000 });
    player().next();
    await settle();
    expect(recommend).toHaveBeenCalledWith(["b", "a"], 10, "discover", ["a", "b"], null);
    expect(player()).toMatchObject({ status: "paused", isPlaying: false, progress: 0, queueIndex: 1, isFetchingRecommendations: false });
  });

  it("stops when the request fails outright", async () => {
    recommend.mockRejectedValue(new Error("down"));
    playingQueue(["a"], 0);
    await loadSmartShuffleRecommendations("autoplay", true, player, setState);
    expect(player()).toMatchObject({ status: "paused", isPlaying: false, isFetchingRecommendations: false });
  });

  it("stops when autoplay was turned off while fetching", async () => {
    const answer = deferred();
    recommend.mockReturnValue(answer.promise);
    playingQueue(["a"], 0);
    player().next();
    usePlayerStore.setState({ autoplay: false });
    answer.resolve(tracks("r1"));
    await settle();
    expect(player()).toMatchObject({ status: "paused", queueIndex: 0 });
    expect(queueIds()).toEqual(["a"]);
  });

  describe("while a top-up is still fetching", () => {
    async function endDuringTopUp(answer: Track[]) {
      const topUp = deferred();
      recommend.mockReturnValueOnce(topUp.promise);
      playingQueue(["a", "b"], 0, { shuffle: "smart" });
      player().next();
      expect(player().isFetchingRecommendations).toBe(true);
      player().reportEnded();
      expect(player()).toMatchObject({ status: "loading", queueIndex: 1 });
      return () => {
        topUp.resolve(answer);
        return settle();
      };
    }

    it("waits for it and plays on with what it brought", async () => {
      const finish = await endDuringTopUp(tracks("r1", "r2", "r3"));
      await finish();
      expect(player().nowPlaying?.id).toBe("r1");
      expect(player()).toMatchObject({ queueIndex: 2, isPlaying: true, status: "loading", history: ["b", "a"] });
      expect(queueIds()).toEqual(["a", "b", "r1", "r2", "r3"]);
    });

    it("stops playback when it brought nothing", async () => {
      const finish = await endDuringTopUp([]);
      await finish();
      expect(player()).toMatchObject({ nowPlaying: expect.objectContaining({ id: "b" }), isPlaying: false, status: "paused", progress: 0 });
    });

    it("leaves a track the user picked meanwhile alone", async () => {
      const finish = await endDuringTopUp(tracks("r1"));
      player().playTrack(track("z"));
      const picked = player().nowPlaying;
      await finish();
      expect(player().nowPlaying).toBe(picked);
      expect(player()).toMatchObject({ isPlaying: true, status: "loading" });
    });
  });
});
