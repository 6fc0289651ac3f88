import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { attachConnectivityMonitor } from "@/api";
import { initialRecoveryState } from "../playbackErrors";
import { usePlayerStore } from "../playerStore";
import { fakeMonitor, player, playingQueue, resetPlayer, settle, track, type FakeMonitor } from "@/testing/player";

let monitor: FakeMonitor;
let detach: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  resetPlayer();
  monitor = fakeMonitor();
  detach = attachConnectivityMonitor(monitor, usePlayerStore);
});
afterEach(() => {
  detach();
  vi.useRealTimers();
});

describe("a failure checked against the connection", () => {
  it("shows loading while the monitor is asked, then retries when the service is reachable", async () => {
    playingQueue(["a", "b"], 0);
    player().reportError("network");
    expect(player()).toMatchObject({ status: "loading", error: null });
    expect(monitor.checks).toBe(1);
    monitor.answer(true);
    await settle();
    expect(player().recovery).toEqual({ failedTrackId: "a", failures: 1, skipsInARow: 0 });
  });

  it("waits for the network when the check answers offline", async () => {
    playingQueue(["a", "b"], 0);
    player().reportError("gateway_unavailable");
    monitor.answer(false);
    await settle();
    expect(player()).toMatchObject({
      networkHold: { trackId: "a", resume: true },
      status: "error",
      isPlaying: false,
      error: { code: "offline", message: "You're offline. Reconnect to continue streaming.", trackId: "a" },
    });
  });

  it("drops an answer that arrives after the user moved on", async () => {
    playingQueue(["a", "b"], 0);
    player().reportError("timeout");
    player().next();
    const after = player();
    monitor.answer(false);
    await settle();
    expect(player()).toBe(after);
    expect(player().networkHold).toBeNull();
  });

  it("drops an answer after a reload of the same track", async () => {
    playingQueue(["a"], 0);
    player().reportError("unknown");
    usePlayerStore.setState({ loadNonce: player().loadNonce + 1 });
    monitor.answer(false);
    await settle();
    expect(player().networkHold).toBeNull();
  });

  it("decides at once while the monitor already reports offline", () => {
    monitor.online = false;
    playingQueue(["a"], 0);
    player().reportError("track_unavailable");
    expect(monitor.checks).toBe(0);
    expect(player().networkHold).toEqual({ trackId: "a", resume: true });
  });

  it("does not ask about codes the connection cannot explain", () => {
    playingQueue(["a"], 0);
    player().reportError("autoplay_blocked");
    expect(monitor.checks).toBe(0);
    expect(player()).toMatchObject({
      status: "error",
      isPlaying: false,
      error: { code: "autoplay_blocked", message: "Press play to start listening." },
      recovery: initialRecoveryState,
    });
  });
});

describe("offline holds", () => {
  it("holds at once on offline, and resume while offline only marks the hold", () => {
    playingQueue(["a"], 0);
    player().reportError("offline");
    expect(monitor.checks).toBe(0);
    expect(player()).toMatchObject({ networkHold: { trackId: "a", resume: true }, status: "error", isPlaying: false });
    player().pause();
    expect(player().networkHold).toEqual({ trackId: "a", resume: false });
    monitor.online = false;
    const { loadNonce } = player();
    player().resume();
    expect(player()).toMatchObject({ networkHold: { trackId: "a", resume: true }, isPlaying: false, status: "paused", loadNonce });
  });

  it("reloads the held track when the connection returns", () => {
    playingQueue(["a"], 0);
    player().reportError("offline");
    const { loadNonce } = player();
    monitor.goOnline(false);
    monitor.goOnline(true);
    expect(player()).toMatchObject({ networkHold: null, error: null, isPlaying: true, status: "loading", loadNonce: loadNonce + 1 });
  });

  it("resume while online releases the hold and reloads", () => {
    playingQueue(["a"], 0);
    player().reportError("offline");
    const { loadNonce } = player();
    player().resume();
    expect(player()).toMatchObject({ networkHold: null, error: null, isPlaying: true, status: "loading", loadNonce: loadNonce + 1 });
  });
});

describe("retries", () => {
  it("reloads the same track after the delay", () => {
    playingQueue(["a", "b"], 0);
    player().reportError("decode");
    const { loadNonce } = player();
    vi.advanceTimersByTime(999);
    expect(player().loadNonce).toBe(loadNonce);
    vi.advanceTimersByTime(1);
    expect(player()).toMatchObject({ loadNonce: loadNonce + 1, status: "loading" });
  });

  it.each([
    ["the user picked another track", () => player().playTrack(track("z"))],
    ["the track reached playing", () => player().reportStatus("playing")],
  ])("does nothing when %s before it fired", (_name, meanwhile) => {
    playingQueue(["a", "b"], 0);
    player().reportError("decode");
    meanwhile();
    const before = player().loadNonce;
    vi.advanceTimersByTime(5000);
    expect(player().loadNonce).toBe(before);
  });

  it("gives three network failures of one track 2 s, 6 s, then stops with the message", async () => {
    playingQueue(["a", "b"], 0);
    const nonce = player().loadNonce;
    for (const delay of [2000, 6000]) {
      player().reportError("network");
      monitor.answer(true);
      await settle();
      vi.advanceTimersByTime(delay);
    }
    expect(player().loadNonce).toBe(nonce + 2);
    player().reportError("network");
    monitor.answer(true);
    await settle();
    expect(player()).toMatchObject({
      status: "error",
      isPlaying: false,
      recovery: initialRecoveryState,
      error: { code: "network", message: "Can't reach Tarvello right now. Check your connection and try again." },
    });
    expect(player().recovery).toBe(initialRecoveryState);
  });

  it("keeps the retry-after seconds of a stop", () => {
    playingQueue(["a"], 0);
    player().reportError("rate_limited", 30);
    expect(player().error).toMatchObject({ code: "rate_limited", retryAfterSeconds: 30 });
  });
});

describe("skips", () => {
  it("skips undecodable tracks with the skipped-song text and stops at the fourth in a row", () => {
    detach();
    playingQueue(["a", "b", "c", "d", "e"], 0, { autoplay: false });
    for (const id of ["a", "b", "c"]) {
      player().reportError("decode");
      player().reportError("decode");
      expect(player().error).toMatchObject({ code: "track_unavailable", message: `Skipped "Song ${id}": it would not play.`, trackId: id });
    }
    expect(player().nowPlaying?.id).toBe("d");
    player().reportError("decode");
    player().reportError("decode");
    expect(player()).toMatchObject({ nowPlaying: expect.objectContaining({ id: "d" }), status: "error", isPlaying: false });
    expect(player().error?.code).toBe("decode");
  });

  it("a track that plays ends the streak", () => {
    detach();
    playingQueue(["a", "b", "c"], 0, { autoplay: false });
    player().reportError("decode");
    player().reportError("decode");
    expect(player().recovery.skipsInARow).toBe(1);
    player().reportStatus("playing");
    expect(player().recovery).toBe(initialRecoveryState);
  });

  it("stops instead of skipping at the end of the queue", () => {
    detach();
    playingQueue(["a"], 0, { autoplay: false });
    player().reportError("forbidden");
    player().reportError("forbidden");
    expect(player()).toMatchObject({ status: "error", error: { code: "forbidden" } });
  });
});

describe("the stall watch", () => {
  function watchReports() {
    const reportError = vi.fn();
    usePlayerStore.setState({ reportError });
    return reportError;
  }

  it("reports network after 12 s stalled without progress", () => {
    playingQueue(["a"], 0, { progress: 5000 });
    const reportError = watchReports();
    player().reportStatus("stalled");
    expect(player().status).toBe("stalled");
    vi.advanceTimersByTime(11_999);
    expect(reportError).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reportError).toHaveBeenCalledWith("network");
  });

  it.each([
    ["progress", () => player().reportProgress(6000)],
    ["a status change", () => player().reportStatus("playing")],
    ["a stall again after playing", () => {
      player().reportStatus("playing");
      vi.advanceTimersByTime(6000);
      player().reportStatus("stalled");
    }],
    ["a new load", () => usePlayerStore.setState({ loadNonce: player().loadNonce + 1 })],
    ["a pause", () => player().pause()],
  ])("is cancelled by %s in between", (_name, meanwhile) => {
    playingQueue(["a"], 0, { progress: 5000 });
    const reportError = watchReports();
    player().reportStatus("stalled");
    vi.advanceTimersByTime(4000);
    meanwhile();
    vi.advanceTimersByTime(8000);
    expect(reportError).not.toHaveBeenCalled();
  });

  it("does not watch while paused", () => {
    playingQueue(["a"], 0, { isPlaying: false, status: "paused" });
    const reportError = watchReports();
    player().reportStatus("stalled");
    vi.advanceTimersByTime(20_000);
    expect(reportError).not.toHaveBeenCalled();
  });
});
