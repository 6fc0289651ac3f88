// The audio session's test fixture: a fake engine, downloads, storage and clock, the service's
// song lookups and play logs (each test file mocks "@/api"'s desktopApiFetch and logPlay, as
// vi.mock must be written in the test file itself), and a session started over them.
import { afterEach, beforeEach, vi } from "vitest";
import { act } from "@testing-library/react";
import { desktopApiFetch, logPlay } from "@/api";
import { fakeMonitor, player, resetPlayer } from "./player";
import { createAudioEffectsStore } from "@/features/player/audioEffectsStore";
import { usePlayerStore } from "@/features/player/playerStore";
import type { PlayerFields, Track } from "@/features/player/playerTypes";
import { usePlayLoggedStore } from "@/features/player/playLoggedStore";
import { startAudioSession, type AudioSession } from "@/features/player/audio/audioSession";
import { FakeEngine, fakeOffline, type FakeOffline } from "@/features/player/audio/audioTestKit";
import { setOfflinePlayback } from "@/features/player/audio/offlinePlayback";
import { resetStreamUrlCaches } from "@/features/player/audio/streamUrl";

export const fetchSong = vi.mocked(desktopApiFetch);
export const sentLogs = vi.mocked(logPlay);

/** An answer of the service, read without streams, so that fake timers do not hold it up. */
export function jsonResponse(body: unknown, status = 200): Response {
  return { ok: status >= 200 && status < 300, status, json: async () => body } as Response;
}

/** The service's answer for a song with one stream per listed quality. */
export function songAnswer(id: string, qualities: string[] = ["320kbps"]) {
  return jsonResponse({ data: [{ id, downloadUrl: qualities.map((quality) => ({ quality, url: `http://svc/${id}/${quality}` })) }] });
}
export const streamOf = (id: string) => `http://svc/${id}/320kbps`;

export function answerSongsByUrl(): void {
  fetchSong.mockImplementation(async (input) => {
    const id = decodeURIComponent(String(input).split("ids=")[1]);
    return songAnswer(id);
  });
}

/** A lookup the test answers by hand. */
export function deferredLookups() {
  const pending = new Map<string, (r: Response) => void>();
  fetchSong.mockImplementation(
    (input) =>
      new Promise<Response>((resolve) => {
        pending.set(decodeURIComponent(String(input).split("ids=")[1]), resolve);
      }),
  );
  return {
    answer(id: string, response: Response = songAnswer(id)) {
      pending.get(id)?.(response);
      pending.delete(id);
    },
  };
}

export function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (k) => data.get(k) ?? null,
    key: (i) => [...data.keys()][i] ?? null,
    removeItem: (k) => void data.delete(k),
    setItem: (k, v) => void data.set(k, String(v)),
  };
}

export function hydratedEffects() {
  const store = createAudioEffectsStore({ readLocal: () => null, writeLocal: () => undefined, save: async () => true });
  store.getState().hydrateUnreachable();
  return store;
}

export let engine: FakeEngine;
export let offline: FakeOffline;
export let session: AudioSession | null;
export let storage: Storage;
export let clock: number;
let wallStepMs = 0;
export let revoked: string[];
export const monitor = fakeMonitor();

export function start(
  options: { preferences?: Partial<PlayerFields>; playOnRestore?: boolean; mediaSession?: MediaSession } = {},
): AudioSession {
  session = startAudioSession({
    engine: engine.asEngine(),
    effects: hydratedEffects(),
    storage,
    connectivity: monitor,
    offline: () => offline,
    now: () => clock + wallStepMs,
    elapsed: () => clock,
    online: () => true,
    mediaSession: options.mediaSession ?? null,
    playOnRestore: options.playOnRestore,
  });
  return session;
}

export function play(t: Track, context: readonly Track[] = [t]): void {
  act(() => player().playTrack(t, { contextTracks: context }));
}

/** Records the codes reported to the failure policy, passing them on. */
export function recordReports(): string[] {
  const codes: string[] = [];
  const original = player().reportError;
  usePlayerStore.setState({
    reportError: (code, after) => {
      codes.push(code);
      original(code, after);
    },
  });
  return codes;
}

export function setOffline(value: FakeOffline): void {
  offline = value;
}

export function setStorage(value: Storage): void {
  storage = value;
}

export function advanceClock(ms: number): void {
  clock += ms;
}

/** The wall clock steps by `ms` (set by hand, corrected, woken from sleep); elapsed time does not. */
export function stepWallClock(ms: number): void {
  wallStepMs += ms;
}

/** The test stopped the session itself. */
export function forgetSession(): void {
  session = null;
}

/** Fresh fakes before each test of the calling file, and the session stopped after it. */
export function installSessionFixture(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    resetPlayer();
    resetStreamUrlCaches();
    fetchSong.mockReset();
    sentLogs.mockReset();
    sentLogs.mockResolvedValue({ ok: true, value: { ok: true } });
    engine = new FakeEngine();
    offline = fakeOffline();
    storage = memoryStorage();
    clock = 1_000_000;
    wallStepMs = 0;
    session = null;
    revoked = [];
    URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    usePlayLoggedStore.setState({ version: 0 });
  });

  afterEach(() => {
    session?.stop();
    setOfflinePlayback(null);
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
}
