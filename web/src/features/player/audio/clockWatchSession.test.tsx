import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { player, settle, track } from "@/testing/player";
import { usePlayerStore } from "../playerStore";
import { playbackErrorMessages } from "../playbackErrors";
import { advanceClock, answerSongsByUrl, engine, installSessionFixture, monitor, play, recordReports, sentLogs, start, stepWallClock, streamOf } from "@/testing/audioSession";
import { clockCheckMs, clockRecoveriesPerSong, clockStallMs } from "./clockWatch";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

/** Lets `ms` pass on the page's timers and the session's clock together, a check at a time. */
async function pass(ms: number): Promise<void> {
  for (let t = 0; t < ms; t += clockCheckMs) {
    advanceClock(clockCheckMs);
    await act(async () => vi.advanceTimersByTime(clockCheckMs));
  }
  await settle();
}

/** Song "a" heard playing at `seconds`. */
async function playingAt(seconds: number): Promise<void> {
  answerSongsByUrl();
  start();
  play(track("a"));
  await settle();
  engine.emit("playing");
  engine.tick(seconds);
}

/** The failure policy's retry runs: the connection answers, its delay passes. */
async function retried(): Promise<void> {
  monitor.answer(true);
  await settle();
  await pass(2000);
  await settle();
}

describe("a song whose clock stands still while it plays", () => {
  it("is loaded again where it stood, from a fresh stream, once the stall has lasted", async () => {
    await playingAt(3);
    const codes = recordReports();
    await pass(clockStallMs - clockCheckMs);
    expect(codes).toEqual([]);
    await pass(2 * clockCheckMs);
    expect(codes).toEqual(["network"]);
    expect(monitor.checks).toBe(1);
    await retried();
    expect(engine.playUrl).toHaveBeenCalledTimes(2);
    expect(engine.playUrl.mock.calls[1][0]).toBe(streamOf("a"));
    // The reloaded element starts where the song stood.
    engine.active.duration = 10;
    engine.emit("loadedmetadata");
    expect(engine.active.currentTime).toBe(3);
  });

  it("is let be while it moves, is paused, or is loading", async () => {
    await playingAt(1);
    const codes = recordReports();
    for (let s = 2; s < 10; s++) {
      await pass(clockCheckMs);
      engine.tick(s);
    }
    act(() => player().pause());
    await pass(2 * clockStallMs);
    act(() => usePlayerStore.setState({ isPlaying: true, status: "loading" }));
    await pass(2 * clockStallMs);
    expect(codes).toEqual([]);
  });

  // Set by hand, corrected, or the computer woke from sleep: the song played on all along.
  it.each([20_000, -20_000])("is let be when the wall clock steps by %i ms while it plays", async (stepMs) => {
    await playingAt(1);
    engine.graphSeconds = 1;
    const codes = recordReports();
    for (let s = 2; s < 10; s++) {
      if (s === 4) stepWallClock(stepMs);
      await pass(clockCheckMs);
      engine.graphSeconds = s;
      engine.tick(s);
    }
    expect(codes).toEqual([]);
    expect(engine.recoverGraph).not.toHaveBeenCalled();
  });

  it("is recovered when it stood again after a wait the player took for over", async () => {
    // The element waits, its time moves on a little (the player takes that for playing again),
    // and it stands once more without a second "waiting": the element still waits by its count.
    await playingAt(3);
    const codes = recordReports();
    act(() => engine.emit("waiting"));
    expect(player().status).toBe("stalled");
    engine.tick(3.1);
    engine.tick(3.2);
    expect(player().status).toBe("playing");
    await pass(clockStallMs + clockCheckMs);
    expect(codes).toEqual(["network"]);
  });

  it("recovers the audio graph (resumed, or made anew) when its clock stood still with it, then loads the song again", async () => {
    await playingAt(2);
    engine.graphSeconds = 5;
    const codes = recordReports();
    await pass(clockStallMs + clockCheckMs);
    expect(engine.recoverGraph).toHaveBeenCalledTimes(1);
    expect(codes).toEqual(["network"]);
    await retried();
    expect(engine.playUrl).toHaveBeenCalledTimes(2);
  });

  it("is loaded again when its element stays seeking", async () => {
    await playingAt(3);
    const codes = recordReports();
    engine.active.seeking = true;
    await pass(clockStallMs - clockCheckMs);
    expect(codes).toEqual([]);
    await pass(2 * clockCheckMs);
    expect(codes).toEqual(["network"]);
    expect(engine.recoverGraph).not.toHaveBeenCalled();
  });

  it("stops, telling the listener once, when the song keeps standing after its recoveries", async () => {
    await playingAt(2);
    const codes = recordReports();
    for (let n = 0; n < clockRecoveriesPerSong; n++) {
      await pass(clockStallMs + clockCheckMs);
      await retried();
      // The reloaded element says it plays, and stands again.
      engine.emit("playing");
    }
    expect(codes).toEqual(Array(clockRecoveriesPerSong).fill("network"));
    await pass(clockStallMs + clockCheckMs);
    expect(player()).toMatchObject({ isPlaying: false, status: "error", error: { code: "network", message: playbackErrorMessages.network, trackId: "a" } });
    expect(engine.active.paused).toBe(true);
    await pass(3 * clockStallMs);
    expect(codes).toHaveLength(clockRecoveriesPerSong);
  });

  it("moves on from a song left standing at its end without its end reported, with its play log", async () => {
    answerSongsByUrl();
    start();
    play(track("a"), [track("a"), track("b")]);
    await settle();
    engine.emit("playing");
    engine.tick(9);
    const codes = recordReports();
    // The element stands ended; its "ended" never reaches the session.
    Object.assign(engine.active, { currentTime: 10, ended: true, paused: true });
    await pass(clockStallMs - clockCheckMs);
    expect(player().nowPlaying?.id).toBe("a");
    await pass(2 * clockCheckMs);
    expect(player().nowPlaying?.id).toBe("b");
    expect(engine.playUrl.mock.lastCall?.[0]).toBe(streamOf("b"));
    expect(codes).toEqual([]);
    // Logged as played to its end, not skipped.
    const finals = sentLogs.mock.calls.map(([event]) => event).filter((event) => !event.isInitialLog);
    expect(finals).toMatchObject([{ trackId: "a", wasSkipped: false }]);
  });
});
