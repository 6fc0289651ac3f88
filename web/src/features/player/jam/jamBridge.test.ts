import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { binding } from "@/testing/player";
import { jamBindingFromSeed, jamSessionSignature } from "./jamBinding";
import {
  broadcastJamIntent,
  emitJamBroadcast,
  hasJamBroadcaster,
  isJamEchoWindow,
  jamTrackMatches,
  registerJamBroadcaster,
  withoutBroadcast,
  type JamMessage,
} from "./jamBridge";
import { randomUuid } from "./randomUuid";

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("the broadcast bridge", () => {
  let sent: JamMessage[];
  let unregister: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    sent = [];
    unregister = registerJamBroadcaster((message) => sent.push(message));
  });
  afterEach(() => {
    unregister();
    vi.useRealTimers();
  });

  const control = binding({ canControlPlayback: true, canAddToQueue: true });
  const play = { type: "PLAY", positionMs: 0 } as const;

  it("adds the session and a fresh command id to what it sends", () => {
    broadcastJamIntent({ jam: control }, play);
    broadcastJamIntent({ jam: control }, play);
    expect(sent).toHaveLength(2);
    expect(sent[0]).toMatchObject({ type: "PLAY", positionMs: 0, jamSessionId: "s1" });
    expect(sent[0].commandId).toMatch(uuidPattern);
    expect(sent[1].commandId).not.toBe(sent[0].commandId);
  });

  it.each([
    ["no binding", null, play],
    ["an unconnected binding (dropped, not queued)", binding({ connected: false, canControlPlayback: true }), play],
    ["a guest without control", binding({ canAddToQueue: true }), play],
    ["a queue add without the right to add", binding({ canControlPlayback: true }), { type: "QUEUE_ADD", trackId: "t" } as const],
  ])("drops the intent with %s", (_name, jam, intent) => {
    broadcastJamIntent({ jam }, intent);
    expect(sent).toEqual([]);
  });

  it("lets a queue add through on the right to add alone", () => {
    broadcastJamIntent({ jam: binding({ canAddToQueue: true }) }, { type: "QUEUE_ADD", trackId: "t" });
    expect(sent.map((message) => message.type)).toEqual(["QUEUE_ADD"]);
  });

  it("drops intents inside withoutBroadcast, also nested, and lifts it even when the body throws", () => {
    withoutBroadcast(() => withoutBroadcast(() => broadcastJamIntent({ jam: control }, play)));
    expect(() =>
      withoutBroadcast(() => {
        throw new Error("apply failed");
      }),
    ).toThrow("apply failed");
    expect(sent).toEqual([]);
    broadcastJamIntent({ jam: control }, play);
    expect(sent).toHaveLength(1);
  });

  it("drops the intent without a broadcaster, and the echo window stays closed", () => {
    unregister();
    vi.advanceTimersByTime(5000);
    expect(hasJamBroadcaster()).toBe(false);
    expect(emitJamBroadcast({ ...play, jamSessionId: "s1", commandId: "c" })).toBe(false);
    broadcastJamIntent({ jam: control }, play);
    expect(isJamEchoWindow()).toBe(false);
  });

  it("keeps a newer broadcaster when an older one unregisters", () => {
    const newer: JamMessage[] = [];
    const unregisterNewer = registerJamBroadcaster((message) => newer.push(message));
    unregister();
    expect(hasJamBroadcaster()).toBe(true);
    broadcastJamIntent({ jam: control }, play);
    expect(newer).toHaveLength(1);
    unregisterNewer();
  });

  it("opens the echo window for 1200 ms after an accepted broadcast", () => {
    vi.advanceTimersByTime(5000);
    expect(isJamEchoWindow()).toBe(false);
    broadcastJamIntent({ jam: control }, play);
    vi.advanceTimersByTime(1199);
    expect(isJamEchoWindow()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(isJamEchoWindow()).toBe(false);
  });
});

describe("jam helpers", () => {
  it.each([
    [null, "a", false],
    ["x:1", null, true],
    ["x:1", "y:1", true],
    ["x:1", "x:2", false],
    [null, null, true],
  ])("jamTrackMatches(%j, %j) is %s", (jamTrackId, localTrackId, matches) => {
    expect(jamTrackMatches(jamTrackId, localTrackId)).toBe(matches);
  });

  it("builds the first binding from a seed", () => {
    const seed = { sessionId: "s9", role: "cohost", playbackMode: "remote", canControlPlayback: true, canAddToQueue: false } as const;
    expect(jamBindingFromSeed(seed, 1234)).toEqual({
      ...seed,
      trackId: null,
      queue: [],
      queueIndex: -1,
      shuffle: "off",
      repeatMode: "off",
      sessionSignature: "",
      isPlaying: false,
      positionMsAtAnchor: 0,
      anchorServerTimeMs: 1234,
      sequence: 0,
      connected: false,
    });
  });

  it("signs a session state like a local queue", () => {
    expect(jamSessionSignature("tarvello:track:a1", ["a1", "x:b2"], 0, "off", "context")).toBe("a1|0|off|context|a1,b2");
  });

  it("makes version-4 UUIDs, also without randomUUID", () => {
    expect(randomUuid()).toMatch(uuidPattern);
    vi.stubGlobal("crypto", { getRandomValues: (bytes: Uint8Array) => bytes.fill(255) });
    expect(randomUuid()).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
    vi.stubGlobal("crypto", undefined);
    vi.spyOn(Math, "random").mockReturnValue(0);
    expect(randomUuid()).toBe("00000000-0000-4000-8000-000000000000");
    vi.unstubAllGlobals();
  });
});
