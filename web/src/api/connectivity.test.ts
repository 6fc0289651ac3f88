import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { attachConnectivityMonitor, bindConnectivityMonitor, createConnectivityMonitor, playerConnectivityMonitor, type ConnectivityPlayerStore } from "./connectivity";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

function probeAnswering(...answers: boolean[]) {
  return vi.fn(async () => answers.shift() ?? false);
}

describe("the connectivity monitor", () => {
  it("makes one request for three checks while a probe runs", async () => {
    let finish!: (value: boolean) => void;
    const probe = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    const monitor = createConnectivityMonitor({ probe });
    const checks = [monitor.check(), monitor.check(), monitor.check()];
    await vi.advanceTimersByTimeAsync(0);
    finish(true);
    expect(await Promise.all(checks)).toEqual([true, true, true]);
    expect(probe).toHaveBeenCalledOnce();
    expect(await monitor.check()).toBe(true);
    expect(probe).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(3000);
    void monitor.check();
    await vi.advanceTimersByTimeAsync(0);
    expect(probe).toHaveBeenCalledTimes(2);
  });

  it("retries after 3, 6, 12, 24 and then every 30 s, and starts over after a success", async () => {
    const probe = probeAnswering(false, false, false, false, false, false, true, false);
    const monitor = createConnectivityMonitor({ probe });
    const reports: boolean[] = [];
    monitor.subscribe((online) => reports.push(online));
    await monitor.check();
    for (const delay of [3000, 6000, 12000, 24000, 30000, 30000]) {
      const before = probe.mock.calls.length;
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(probe.mock.calls.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(probe.mock.calls.length).toBe(before + 1);
    }
    expect(reports).toEqual([false, true]);
    vi.advanceTimersByTime(3000);
    await monitor.check();
    await vi.advanceTimersByTimeAsync(3000);
    expect(probe).toHaveBeenCalledTimes(9);
  });

  it("follows the platform: offline at once, and a success while offline does not count", async () => {
    let report!: (online: boolean) => void;
    let finish!: (value: boolean) => void;
    const probe = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    const monitor = createConnectivityMonitor({ probe, initiallyOnline: false, watchPlatform: (r) => ((report = r), () => undefined) });
    const check = monitor.check();
    await vi.advanceTimersByTimeAsync(0);
    report(false);
    finish(true);
    expect(await check).toBe(false);
    expect(monitor.isOnline()).toBe(false);
    expect(await monitor.check()).toBe(false);
    report(true);
    await vi.advanceTimersByTimeAsync(0);
    finish(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(monitor.isOnline()).toBe(true);
  });

  it("counts a probe that throws as a failure and stops for good", async () => {
    const stopWatching = vi.fn();
    const monitor = createConnectivityMonitor({
      probe: () => {
        throw new Error("no");
      },
      watchPlatform: () => stopWatching,
    });
    expect(await monitor.check()).toBe(false);
    monitor.stop();
    expect(stopWatching).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(monitor.isOnline()).toBe(false);
  });
});

describe("attaching the monitor to the player", () => {
  function playerStore(state: { networkHold: { trackId: string; resume: boolean } | null; nowPlaying: { id: string } | null }) {
    const updates: unknown[] = [];
    const store: ConnectivityPlayerStore = {
      getState: () => ({ ...state, loadNonce: 4 }),
      setState: (update) => updates.push(update),
    };
    return { store, updates };
  }

  async function goOnline(store: ConnectivityPlayerStore) {
    let online = false;
    const monitor = createConnectivityMonitor({ probe: async () => online, initiallyOnline: false });
    const detach = attachConnectivityMonitor(monitor, store);
    online = true;
    await monitor.check();
    return { monitor, detach };
  }

  it("reloads the held track when the connection returns", async () => {
    const { store, updates } = playerStore({ networkHold: { trackId: "t1", resume: true }, nowPlaying: { id: "t1" } });
    await goOnline(store);
    expect(updates).toEqual([{ networkHold: null, error: null, isPlaying: true, status: "loading", loadNonce: 5 }]);
  });

  it("only drops a hold of a track that is no longer current", async () => {
    const { store, updates } = playerStore({ networkHold: { trackId: "t1", resume: true }, nowPlaying: { id: "t2" } });
    await goOnline(store);
    expect(updates).toEqual([{ networkHold: null }]);
  });

  it("is the player's monitor until detached, under both names", async () => {
    const { store } = playerStore({ networkHold: null, nowPlaying: null });
    expect(bindConnectivityMonitor).toBe(attachConnectivityMonitor);
    const { monitor, detach } = await goOnline(store);
    expect(playerConnectivityMonitor()).toBe(monitor);
    detach();
    expect(playerConnectivityMonitor()).toBeNull();
  });
});
