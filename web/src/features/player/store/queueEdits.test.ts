import { describe, expect, it, vi } from "vitest";
import { useUIStore } from "@/features/notify";
import { getPersonalizedRecommendationsAction } from "@/api";
import { hasNextItem, usePlayerStore } from "../playerStore";
import { binding, player, playingQueue, queueIds, resetPlayer, startEachCaseAfresh, track, tracks, useSeededRandom } from "@/testing/player";
import type { QueueItem } from "../playerTypes";
import { makeQueueItem } from "../queue/queueItems";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);
const baseJam = binding();

startEachCaseAfresh(recommend);

describe("queue editing", () => {
  it("addToQueue places user additions in the order made, before the rest", () => {
    playingQueue(["a", "b", "c"], 0);
    player().addToQueue(track("u1"));
    player().addToQueue(track("u2"));
    expect(queueIds()).toEqual(["a", "u1", "u2", "b", "c"]);
  });

  it("addToQueue with nothing playing starts the new item", () => {
    player().addToQueue(track("u1"));
    expect(player()).toMatchObject({ queueIndex: 0, status: "loading", isPlaying: true });
    expect(player().nowPlaying?.id).toBe("u1");
  });

  it("playNow inserts right after the current item and plays it", () => {
    playingQueue(["a", "b"], 0);
    player().addToQueue(track("u1"));
    player().playNow(track("n"));
    expect(queueIds()).toEqual(["a", "n", "u1", "b"]);
    expect(player().nowPlaying?.id).toBe("n");
  });

  it("enqueueTracks with source context lands after the last upcoming context item", () => {
    playingQueue(["a", "b", "c"], 0);
    player().addToQueue(track("u1"));
    player().enqueueTracks(tracks("x", "y"), "context");
    expect(queueIds()).toEqual(["a", "u1", "b", "c", "x", "y"]);
    player().enqueueTracks(tracks("p"));
    expect(queueIds()).toEqual(["a", "u1", "p", "b", "c", "x", "y"]);
    player().enqueueTracks([]);
    expect(queueIds()).toHaveLength(7);
  });

  it("enqueueTracks starts playback when nothing plays", () => {
    player().enqueueTracks(tracks("x", "y"));
    expect(player().nowPlaying?.id).toBe("x");
  });

  it.each([
    ["current 2 to 5", 2, 2, 5, 5],
    ["1 to 4 while at 3", 3, 1, 4, 2],
    ["4 to 1 while at 3", 3, 4, 1, 4],
    ["4 to 3 while at 3", 3, 4, 3, 4],
    ["0 to 1 while at 3", 3, 0, 1, 3],
    ["5 to 4 while at 3", 3, 5, 4, 3],
  ])("reorderQueue %s", (_name, current, from, to, index) => {
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], current);
    player().reorderQueue(from, to);
    expect(player().queueIndex).toBe(index);
    expect(player().queue[index].track).toBe(queue[current].track);
  });

  it.each([
    [1, 1],
    [2, 7],
    [-1, 0],
    [0, 6],
  ])("reorderQueue(%i, %i) outside or in place does nothing", (from, to) => {
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], 2);
    if (from === 0) player().reorderQueue(6, from);
    else player().reorderQueue(from, to);
    expect(player().queue).toBe(queue);
  });

  it.each([
    ["before the current item", 0, ["b", "c", "d"], 1, "c"],
    ["after the current item", 3, ["a", "b", "c"], 2, "c"],
  ])("removeFromQueue %s keeps the index on the current item", (_name, removed, ids, index, follows) => {
    const queue = playingQueue(["a", "b", "c", "d"], 2);
    player().removeFromQueue(queue[removed].uid);
    expect(queueIds()).toEqual(ids);
    expect(player().queueIndex).toBe(index);
    expect(player().queue[index].track.id).toBe(follows);
  });

  it("removeFromQueue of an unknown uid does nothing", () => {
    const queue = playingQueue(["a", "b"], 0);
    player().removeFromQueue("nope");
    expect(player().queue).toBe(queue);
  });

  it("removing the current item keeps it playing, and next plays the item that followed it", () => {
    const queue = playingQueue(["a", "b", "c", "d"], 1);
    player().removeFromQueue(queue[1].uid);
    expect(player().nowPlaying?.id).toBe("b");
    expect(player().queueIndex).toBe(1);
    expect(hasNextItem({ ...player(), autoplay: false })).toBe(true);
    player().next();
    expect(player().nowPlaying?.id).toBe("c");
    expect(player().queueIndex).toBe(1);
    expect(player().history[0]).toBe("b");
    player().next();
    expect(player().nowPlaying?.id).toBe("d");
  });

  it("after removing the current item, the follower still plays next when more is queued meanwhile", () => {
    const queue = playingQueue(["a", "b", "c"], 1);
    player().removeFromQueue(queue[1].uid);
    player().addToQueue(track("u"));
    player().next();
    expect(player().nowPlaying?.id).toBe("c");
  });

  it("removing the current last item leaves nothing to follow", () => {
    const queue = playingQueue(["a", "b"], 1, { autoplay: false });
    player().removeFromQueue(queue[1].uid);
    expect(player().queueIndex).toBe(0);
    expect(hasNextItem(player())).toBe(false);
    player().next();
    expect(player()).toMatchObject({ status: "paused", isPlaying: false });
    expect(player().nowPlaying?.id).toBe("b");
  });

  it("removing the only item empties the queue", () => {
    const queue = playingQueue(["a"], 0);
    player().removeFromQueue(queue[0].uid);
    expect(player().queueIndex).toBe(-1);
  });

  it("setUpcomingQueue keeps the played part; clearQueue keeps the current item", () => {
    playingQueue(["a", "b", "c"], 1);
    const upcoming = [makeQueueItem(track("x"), "user")];
    player().setUpcomingQueue(upcoming);
    expect(queueIds()).toEqual(["a", "b", "x"]);
    player().clearQueue();
    expect(queueIds()).toEqual(["b"]);
    expect(player().queueIndex).toBe(0);
    resetPlayer();
    player().setUpcomingQueue(upcoming);
    expect(queueIds()).toEqual(["x"]);
    resetPlayer();
    player().clearQueue();
    expect(player()).toMatchObject({ queue: [], queueIndex: -1 });
  });
});

describe("modes", () => {
  function sources(items: readonly QueueItem[]): string[] {
    return items.map((item) => `${item.track.id}:${item.source}`);
  }

  it("cycles shuffle off → normal → smart → off, shuffling the upcoming items and restoring them", () => {
    useSeededRandom(7);
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], 1);
    player().toggleShuffle();
    expect(player().shuffle).toBe("normal");
    expect(player().originalQueue).toEqual(queue.slice(2));
    expect(queueIds().slice(0, 2)).toEqual(["a", "b"]);
    expect([...queueIds().slice(2)].sort()).toEqual(["c", "d", "e", "f"]);
    expect(queueIds().slice(2)).not.toEqual(["c", "d", "e", "f"]);
    expect(player().queueIndex).toBe(1);

    player().toggleShuffle();
    expect(player().shuffle).toBe("smart");
    expect(useUIStore.getState().toast?.message).toBe("Smart Shuffle recommendations will be added to the Queue");

    player().next();
    player().toggleShuffle();
    expect(player().shuffle).toBe("off");
    expect(queueIds()).toEqual(["a", "b", player().nowPlaying?.id, "c", "d", "e", "f"]);
    expect(player().originalQueue).toEqual([]);
  });

  it("shuffles with a Fisher–Yates pass from the last position down", () => {
    playingQueue(["a", "b", "c", "d"], 0);
    const draws = [0.99, 0];
    vi.spyOn(Math, "random").mockImplementation(() => draws.shift() ?? 0);
    player().toggleShuffle();
    // Over [b, c, d]: position 2 swaps with 2, then position 1 with 0.
    expect(queueIds()).toEqual(["a", "c", "b", "d"]);
  });

  it("with a jam bound cycles off → normal → off", () => {
    playingQueue(["a", "b"], 0, { jam: null });
    usePlayerStore.setState({ jam: { ...baseJam, canControlPlayback: true } });
    player().toggleShuffle();
    expect(player().shuffle).toBe("normal");
    player().toggleShuffle();
    expect(player().shuffle).toBe("off");
  });

  it("drops Smart Shuffle items when leaving smart, keeping a current Smart Shuffle item in place", () => {
    const items = [
      makeQueueItem(track("a"), "context"),
      makeQueueItem(track("s1"), "smart"),
      makeQueueItem(track("s2"), "smart"),
      makeQueueItem(track("b"), "context"),
      makeQueueItem(track("s3"), "smart"),
    ];
    playingQueue(items, 2, { shuffle: "smart", originalQueue: [items[3]] });
    player().toggleShuffle();
    expect(sources(player().queue)).toEqual(["a:context", "s2:smart", "b:context"]);
    expect(player().queueIndex).toBe(1);
    expect(player().nowPlaying?.id).toBe("s2");
  });

  it("turning normal on drops Smart Shuffle items ahead but remembers them as they stood", () => {
    useSeededRandom(1);
    const items = [makeQueueItem(track("a"), "context"), makeQueueItem(track("s1"), "smart"), makeQueueItem(track("b"), "user")];
    playingQueue(items, 0);
    player().toggleShuffle();
    expect(queueIds()).toEqual(["a", "b"]);
    expect(player().originalQueue).toEqual(items.slice(1));
  });

  it("cycles repeat off → context → track → off", () => {
    const seen = [player().repeatMode];
    for (let i = 0; i < 3; i += 1) {
      player().cycleRepeatMode();
      seen.push(player().repeatMode);
    }
    expect(seen).toEqual(["off", "context", "track", "off"]);
  });
});
