import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClient } from "@/api";
import { fakeSocketOpener } from "@/testing/fakeSocket";
import { playingQueue, resetPlayer, settle } from "@/testing/player";
import { installFakeService } from "@/testing/service";
import { usePlayerStore } from "../playerStore";
import { sessionSyncDebounceMs, startJamSessionRunner } from "./jamRunner";

const sessionId = "00000080-0000-4000-8000-000000000001";
const seed = (role: "host" | "guest") => ({ sessionId, role, playbackMode: "local", canControlPlayback: role === "host", canAddToQueue: true });
const jamState = (sequence: number) => ({
  type: "JAM_STATE",
  state: { jamSessionId: sessionId, sequence, currentTrackId: null, queue: [], queueIndex: -1, isPlaying: false, positionMs: 0, serverTimeMs: Date.now(), guestsCanControlPlayback: false },
});

function activeJam(role: "host" | "guest" | null) {
  installFakeService({ "GET /api/v1/jam/active": () => ({ jam: role ? seed(role) : null, snapshot: null }) });
}

let stop: () => void = () => {};
beforeEach(() => {
  resetPlayer();
  queryClient.clear();
});
afterEach(() => {
  stop();
  vi.useRealTimers();
});

async function run() {
  const opener = fakeSocketOpener();
  stop = startJamSessionRunner({ connect: opener.connect });
  await vi.waitFor(() => expect(usePlayerStore.getState().jam).not.toBeNull());
  await settle();
  return opener;
}

describe("the session runner", () => {
  it("binds the active session at start and drives it through one client until the user leaves", async () => {
    activeJam("guest");
    const opener = await run();
    const socket = opener.last().open();
    expect(socket.types()).toEqual(["JAM_JOIN"]);
    socket.receive(jamState(4));
    expect(usePlayerStore.getState().jam).toMatchObject({ connected: true, sequence: 4, role: "guest" });
    usePlayerStore.getState().leaveJam();
    expect(socket.closedWith).toBe(1000);
    expect(opener.sockets).toHaveLength(1);
  });

  it("sends nothing for a host with nothing loaded", async () => {
    activeJam("host");
    const socket = (await run()).last().open();
    socket.receive(jamState(1));
    await new Promise((r) => setTimeout(r, sessionSyncDebounceMs + 50));
    expect(socket.types()).not.toContain("SESSION_SYNC");
  });

  it("pushes a host's queue once per session, then each local change after 200 ms", async () => {
    activeJam("host");
    playingQueue(["trk-01", "trk-02"], 0);
    const socket = (await run()).last().open();
    socket.receive(jamState(1));
    await settle();
    expect(socket.types().filter((t) => t === "SESSION_SYNC")).toHaveLength(1);
    socket.receive({ type: "JAM_EVENT", sequence: 2, payload: { state: { isPlaying: true } } });
    expect(socket.types().filter((t) => t === "SESSION_SYNC")).toHaveLength(1);
    usePlayerStore.getState().enqueueTracks([{ ...usePlayerStore.getState().queue[0].track, id: "trk-03" }]);
    await vi.waitFor(() => expect(socket.types().filter((t) => t === "SESSION_SYNC")).toHaveLength(2));
    expect(socket.frames.at(-1)).toMatchObject({ type: "SESSION_SYNC", trackIds: expect.arrayContaining(["trk-01", "trk-02", "trk-03"]) });
  });

  it("lets a guest without control change nothing and send nothing", async () => {
    activeJam("guest");
    playingQueue(["trk-01"], 0, { isPlaying: false, status: "paused" });
    const socket = (await run()).last().open();
    socket.receive(jamState(1));
    usePlayerStore.getState().resume();
    expect(usePlayerStore.getState().isPlaying).toBe(false);
    expect(socket.types()).toEqual(["JAM_JOIN"]);
    socket.receive({ type: "JAM_EVENT", sequence: 2, payload: { settings: { guestsCanControlPlayback: true, guestsCanAddToQueue: true } } });
    usePlayerStore.getState().resume();
    expect(socket.types()).toContain("PLAY");
  });
});
