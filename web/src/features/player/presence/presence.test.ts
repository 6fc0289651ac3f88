import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeApi, okResponse } from "@/testing/fakeApi";
import { track } from "@/testing/player";
import {
  clearPresence,
  createPresenceReporter,
  nowPlayingDeviceKey,
  presenceDeviceId,
  presenceReport,
  sendPresence,
  startPresenceReporting,
  type PresenceReport,
  type PresenceState,
} from "./presence";

const idle: PresenceState = { nowPlaying: null, isPlaying: false, progress: 0, duration: 0, seekNonce: 0, loadNonce: 0, context: { type: "album", id: "alb-1", label: "A" } };
const playing = (extra: Partial<PresenceState> = {}): PresenceState => ({ ...idle, nowPlaying: track("trk-01", 200_000), isPlaying: true, duration: 200_000, loadNonce: 1, ...extra });

function reporter(answer: () => boolean = () => true) {
  const sent: PresenceReport[] = [];
  const r = createPresenceReporter({
    deviceId: "dev",
    send: (report) => {
      sent.push(report);
      return Promise.resolve(answer());
    },
  });
  return { r, sent };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the presence reporter", () => {
  it("reports at start, after 60 s and after 120 s of unchanged playback: three in 150 s", async () => {
    const { r, sent } = reporter();
    r.update(playing());
    await vi.advanceTimersByTimeAsync(150_000);
    expect(sent).toHaveLength(3);
    expect(sent[0]).toMatchObject({ trackId: "trk-01", isPlaying: true, deviceId: "dev" });
  });

  it("reports three seeks within 100 ms once, 300 ms after the first", async () => {
    const { r, sent } = reporter();
    r.update(playing());
    await vi.advanceTimersByTimeAsync(0);
    for (let i = 1; i <= 3; i++) {
      r.update(playing({ seekNonce: i, progress: i * 10_000 }));
      await vi.advanceTimersByTimeAsync(40);
    }
    await vi.advanceTimersByTimeAsync(179);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toHaveLength(2);
    expect(sent[1].positionMs).toBe(30_000);
  });

  it("sends nothing for a page that starts paused, and one evaluation for a pause and resume in one turn", async () => {
    const { r, sent } = reporter();
    r.update(playing({ isPlaying: false }));
    await vi.advanceTimersByTimeAsync(70_000);
    expect(sent).toEqual([]);
    r.update(playing());
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toHaveLength(1);
    r.update(playing({ isPlaying: false }));
    r.update(playing());
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toHaveLength(1);
  });

  it("retries a failed report with the heartbeat", async () => {
    let ok = false;
    const { r, sent } = reporter(() => ok);
    r.update(playing());
    await vi.advanceTimersByTimeAsync(0);
    ok = true;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sent).toHaveLength(2);
  });

  it("leaves a refused report to the heartbeat while the song plays on, however often the store updates", async () => {
    const { r, sent } = reporter(() => false);
    for (let ms = 0; ms < 10_000; ms += 250) {
      r.update(playing({ progress: ms }));
      await vi.advanceTimersByTimeAsync(250);
    }
    expect(sent).toHaveLength(1);
    // A change the service has not heard of yet is still sent.
    r.update(playing({ seekNonce: 1, progress: 20_000 }));
    await vi.advanceTimersByTimeAsync(300);
    expect(sent).toHaveLength(2);
  });

  it("withdraws a live report with the context type kept, and nothing when none is live", async () => {
    const { r, sent } = reporter();
    expect(await r.clear()).toBe(true);
    expect(sent).toEqual([]);
    r.update(playing());
    await vi.advanceTimersByTimeAsync(0);
    expect(await r.clear()).toBe(true);
    expect(sent[1]).toEqual({ trackId: null, positionMs: 0, durationMs: 0, isPlaying: false, deviceId: "dev", contextType: "album", contextId: null });
    expect(await r.clear()).toBe(true);
    expect(sent).toHaveLength(2);
  });
});

describe("the report body", () => {
  it.each([
    ["a prefixed id with a trailing space", playing({ nowPlaying: track("tarvello:track:trk-07 ") }), { trackId: "trk-07" }],
    ["a bare id of 250 characters", playing({ nowPlaying: track("x".repeat(250)) }), { trackId: "x".repeat(200) }],
    ["a context type of 40 characters", playing({ context: { type: "y".repeat(40) as never, id: null, label: null } }), { contextType: "y".repeat(32) }],
    ["progress past the duration", playing({ progress: 90_000, duration: 60_000 }), { positionMs: 60_000, durationMs: 60_000 }],
    ["no player duration", playing({ duration: 0, nowPlaying: track("t", 123_000) }), { durationMs: 123_000 }],
    ["no duration at all", playing({ duration: Number.NaN, nowPlaying: track("t", 0), progress: 5_000 }), { durationMs: 0, positionMs: 5_000 }],
    ["nothing loaded", { ...idle, progress: 5 }, { trackId: null, positionMs: 0, isPlaying: false, contextType: "album", contextId: null }],
  ])("%s", (_name, state, expected) => {
    expect(presenceReport(state, "dev")).toMatchObject(expected);
  });
});

describe("the page's reporter", () => {
  it("replaces a device id that is not a UUID", () => {
    sessionStorage.setItem(nowPlayingDeviceKey, "not-a-uuid");
    const id = presenceDeviceId();
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    expect(presenceDeviceId()).toBe(id);
  });

  it("resolves sign-out at once when nothing was reported", async () => {
    await expect(clearPresence()).resolves.toBeUndefined();
    const stop = startPresenceReporting();
    await clearPresence();
    stop();
  });

  // A report is the page's own, not a change of the user's: a quit does not wait for it.
  it("sends a report without the mark of a user's change", async () => {
    const api = fakeApi({ "POST /api/v1/me/now-playing": okResponse });
    await expect(sendPresence(presenceReport(playing(), "9b2c4f0e-0d1a-4c5e-8f7a-1b2c3d4e5f60"))).resolves.toBe(true);
    expect(api.calls("POST /api/v1/me/now-playing").map((request) => request.headers["x-tarvello-change"])).toEqual([undefined]);
  });
});
