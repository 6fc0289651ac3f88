// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  classifyHttpStatus,
  classifyPlaybackError,
  decidePlaybackRecovery,
  initialRecoveryState,
  mediaErrorCode,
  playbackError,
  playbackErrorMessages,
  skippedSongMessage,
  type PlaybackErrorCode,
  type RecoveryState,
} from "./playbackErrors";

const fresh: RecoveryState = initialRecoveryState;
const failedOnce = (trackId: string, skipsInARow = 0): RecoveryState => ({ failedTrackId: trackId, failures: 1, skipsInARow });
const failedTwice = (trackId: string, skipsInARow = 0): RecoveryState => ({ failedTrackId: trackId, failures: 2, skipsInARow });

describe("decidePlaybackRecovery", () => {
  // code × attempt × online × next item × skips in a row
  it.each<[string, RecoveryState, PlaybackErrorCode, boolean, boolean, string, number | null, RecoveryState]>([
    ["offline code waits, keeping skips", failedOnce("a", 2), "offline", true, true, "wait", null, { failedTrackId: "a", failures: 0, skipsInARow: 2 }],
    ["any code while offline waits", fresh, "decode", true, false, "wait", null, { failedTrackId: "a", failures: 0, skipsInARow: 0 }],
    ["network attempt 1 retries after 2 s", fresh, "network", true, true, "retry", 2000, { failedTrackId: "a", failures: 1, skipsInARow: 0 }],
    ["gateway attempt 2 retries after 6 s", failedOnce("a", 1), "gateway_unavailable", true, true, "retry", 6000, { failedTrackId: "a", failures: 2, skipsInARow: 1 }],
    ["network attempt 3 stops", failedTwice("a"), "network", true, true, "stop", null, initialRecoveryState],
    ["another track's failures start afresh", failedTwice("b", 1), "network", true, true, "retry", 2000, { failedTrackId: "a", failures: 1, skipsInARow: 1 }],
    ["decode attempt 1 retries after 1 s", fresh, "decode", true, true, "retry", 1000, { failedTrackId: "a", failures: 1, skipsInARow: 0 }],
    ["timeout attempt 2 skips with a next item", failedOnce("a", 1), "timeout", true, true, "skip", null, { failedTrackId: null, failures: 0, skipsInARow: 2 }],
    ["track failure attempt 2 stops without a next item", failedOnce("a"), "track_unavailable", false, true, "stop", null, initialRecoveryState],
    ["a fourth bad track stops after three skips", failedOnce("a", 3), "decode", true, true, "stop", null, initialRecoveryState],
    ["forbidden attempt 2 skips", failedOnce("a"), "forbidden", true, true, "skip", null, { failedTrackId: null, failures: 0, skipsInARow: 1 }],
    ["unknown attempt 1 retries", fresh, "unknown", false, true, "retry", 1000, { failedTrackId: "a", failures: 1, skipsInARow: 0 }],
    ["autoplay_blocked never retries", fresh, "autoplay_blocked", true, true, "stop", null, initialRecoveryState],
    ["unauthenticated stops", fresh, "unauthenticated", true, true, "stop", null, initialRecoveryState],
    ["rate_limited stops", failedOnce("a"), "rate_limited", true, true, "stop", null, initialRecoveryState],
  ])("%s", (_name, recovery, code, hasNext, online, kind, delayMs, state) => {
    const decision = decidePlaybackRecovery(recovery, "a", code, hasNext, online);
    expect(decision.kind).toBe(kind);
    expect(decision.kind === "retry" ? decision.delayMs : null).toBe(delayMs);
    expect(decision.state).toEqual(state);
  });

  it("stops with the very initial value, so the store can tell it by identity", () => {
    expect(decidePlaybackRecovery(failedTwice("a"), "a", "network", true).state).toBe(initialRecoveryState);
    expect(decidePlaybackRecovery(fresh, "a", "autoplay_blocked", true).state).toBe(initialRecoveryState);
  });

  it("walks three network failures of one track: 2 s, 6 s, stop", () => {
    let recovery = initialRecoveryState;
    const kinds: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      const decision = decidePlaybackRecovery(recovery, "a", "network", true);
      kinds.push(decision.kind === "retry" ? `retry ${decision.delayMs}` : decision.kind);
      recovery = decision.state;
    }
    expect(kinds).toEqual(["retry 2000", "retry 6000", "stop"]);
  });

  it("online defaults to true", () => {
    expect(decidePlaybackRecovery(fresh, "a", "network", false).kind).toBe("retry");
  });
});

describe("classifying failures", () => {
  it.each([
    [401, "unauthenticated"],
    [403, "forbidden"],
    [404, "track_unavailable"],
    [410, "track_unavailable"],
    [429, "rate_limited"],
    [500, "gateway_unavailable"],
    [502, "gateway_unavailable"],
    [504, "gateway_unavailable"],
    [418, "unknown"],
    [200, "unknown"],
  ])("classifyHttpStatus(%i) is %s", (status, code) => {
    expect(classifyHttpStatus(status)).toBe(code);
  });

  const typeError = new TypeError("Failed to fetch");
  const timeoutError = Object.assign(new Error("timed out"), { name: "TimeoutError" });
  it.each<[string, unknown, PlaybackErrorCode]>([
    ["an API failure's httpStatus", { code: "not_found", httpStatus: 410 }, "track_unavailable"],
    ["httpStatus before status", { httpStatus: 403, status: 500 }, "forbidden"],
    ["a stream lookup's status", { status: 503 }, "gateway_unavailable"],
    ["status 408", { status: 408 }, "timeout"],
    ["a fetch TypeError", typeError, "network"],
    ["an abort by time-out", timeoutError, "timeout"],
    ["the API client's network failure", { code: "network", httpStatus: null }, "network"],
    ["code timeout", { code: "timeout" }, "timeout"],
    ["a status that is not a number", { status: "500", code: "other" }, "unknown"],
    ["a string", "boom", "unknown"],
    ["null", null, "unknown"],
  ])("classifyPlaybackError of %s", (_name, value, code) => {
    expect(classifyPlaybackError(value)).toBe(code);
  });

  it.each([
    [1, "unknown"],
    [2, "network"],
    [3, "decode"],
    [4, "track_unavailable"],
    [0, "unknown"],
    [null, "unknown"],
  ] as const)("mediaErrorCode(%s) is %s", (code, expected) => {
    expect(mediaErrorCode(code)).toBe(expected);
  });
});

describe("messages", () => {
  it("has the sentence the user sees for every code", () => {
    expect(playbackErrorMessages).toEqual({
      unauthenticated: "Your session expired. Sign in again to keep listening.",
      forbidden: "This track is not available on your plan.",
      track_unavailable: "We could not find a playable source for this track.",
      rate_limited: "Too many requests. Playback will resume shortly.",
      gateway_unavailable: "Playback is temporarily unavailable. Trying again shortly.",
      network: "Can't reach Tarvello right now. Check your connection and try again.",
      offline: "You're offline. Reconnect to continue streaming.",
      timeout: "This song took too long to start.",
      decode: "This track could not be played on this device.",
      autoplay_blocked: "Press play to start listening.",
      unknown: "Something went wrong. Try again.",
    });
  });

  it("builds the error record", () => {
    expect(playbackError("rate_limited", "t1", 30)).toEqual({
      code: "rate_limited",
      message: "Too many requests. Playback will resume shortly.",
      trackId: "t1",
      retryAfterSeconds: 30,
    });
    expect(playbackError("network", null).retryAfterSeconds).toBeNull();
  });

  it.each([
    ["  Blue Monday ", 'Skipped "Blue Monday": it would not play.'],
    ["   ", "Skipped a song that would not play."],
    ["", "Skipped a song that would not play."],
    [null, "Skipped a song that would not play."],
  ])("skippedSongMessage(%j)", (title, message) => {
    expect(skippedSongMessage(title)).toBe(message);
  });
});
