import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSyncedSettingsStore, syncWithAccount, type SyncedRecord } from "./syncedSettings";

interface Look {
  colour: string;
  size: number;
}

const defaults: Look = { colour: "green", size: 10 };
const sanitize = (value: unknown): Look => {
  const v = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  return {
    colour: typeof v.colour === "string" ? v.colour : defaults.colour,
    size: typeof v.size === "number" ? v.size : defaults.size,
  };
};

/** A store on a fake clock, a memory "local storage" and a recording save. */
function harness(options: { local?: unknown; saveAnswers?: (boolean | Error | Promise<boolean>)[]; readThrows?: boolean; writeThrows?: boolean } = {}) {
  let clock = 1_000;
  let stored: unknown = options.local ?? null;
  const writes: unknown[] = [];
  const saves: SyncedRecord<Look>[] = [];
  const answers = [...(options.saveAnswers ?? [])];
  const store = createSyncedSettingsStore<Look>({
    sanitize,
    defaults,
    now: () => clock,
    readLocal: () => {
      if (options.readThrows) throw new Error("storage disabled");
      return stored;
    },
    writeLocal: (record) => {
      if (options.writeThrows) throw new Error("quota");
      stored = record;
      writes.push(record);
    },
    save: (record) => {
      saves.push(record as SyncedRecord<Look>);
      const answer = answers.shift() ?? true;
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
  });
  return {
    store,
    saves,
    writes,
    stored: () => stored,
    tick: (ms: number) => {
      clock += ms;
      vi.advanceTimersByTime(ms);
    },
    settle: async (ms: number) => {
      clock += ms;
      await vi.advanceTimersByTimeAsync(ms);
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("synced settings: changes", () => {
  it("sends one save for three quick changes, with the last value and the last change's stamp", async () => {
    const h = harness();
    h.store.getState().hydrate(null);
    h.store.getState().update({ size: 11 });
    h.tick(300);
    h.store.getState().update({ size: 12 });
    h.tick(300);
    h.store.getState().update({ colour: "blue" });
    const lastStamp = h.store.getState().updatedAt;
    expect(h.store.getState().saving).toBe("saving");

    await h.settle(999);
    expect(h.saves).toEqual([]);
    await h.settle(1);

    expect(h.saves).toEqual([{ value: { colour: "blue", size: 12 }, updatedAt: lastStamp }]);
    expect(lastStamp).toBe(1_600);
    expect(h.store.getState().saving).toBe("saved");
    expect(h.stored()).toEqual({ value: { colour: "blue", size: 12 }, updatedAt: 1_600 });
  });

  it("works only locally before hydration: stored at once, never sent", async () => {
    const h = harness();
    h.store.getState().update({ size: 3 });
    await h.settle(5_000);
    expect(h.store.getState()).toMatchObject({ value: { colour: "green", size: 3 }, saving: "idle", hydrated: false });
    expect(h.writes).toHaveLength(1);
    expect(h.saves).toEqual([]);
  });

  it.each([
    { name: "a refusal", answer: false },
    { name: "a rejection", answer: new Error("offline") },
  ])("marks $name as failed and retries only then", async ({ answer }) => {
    const h = harness({ saveAnswers: [true, answer, true] });
    h.store.getState().hydrate(null);
    h.store.getState().update({ size: 1 });
    await h.settle(1_000);
    expect(h.store.getState().saving).toBe("saved");

    h.store.getState().retrySave();
    await h.settle(2_000);
    expect(h.saves).toHaveLength(1);
    expect(h.store.getState().saving).toBe("saved");

    h.store.getState().update({ size: 2 });
    await h.settle(1_000);
    expect(h.store.getState().saving).toBe("failed");
    expect(h.saves).toHaveLength(2);

    h.store.getState().retrySave();
    expect(h.store.getState().saving).toBe("saving");
    await h.settle(999);
    expect(h.saves).toHaveLength(2);
    await h.settle(1);
    expect(h.saves[2].value).toEqual({ colour: "green", size: 2 });
    expect(h.store.getState().saving).toBe("saved");
  });

  it("does not retry before hydration", async () => {
    const h = harness({ saveAnswers: [false] });
    h.store.setState({ saving: "failed" });
    h.store.getState().retrySave();
    await h.settle(2_000);
    expect(h.saves).toEqual([]);
  });

  it("keeps working when local storage cannot be read or written", async () => {
    const h = harness({ readThrows: true, writeThrows: true });
    h.store.getState().hydrate(null);
    h.store.getState().update({ colour: "red" });
    await h.settle(1_000);
    expect(h.store.getState().value.colour).toBe("red");
    expect(h.saves).toHaveLength(1);
  });

  it("clear cancels a pending save and forgets hydration, leaving local storage", async () => {
    const h = harness();
    h.store.getState().hydrate(null);
    h.store.getState().update({ size: 5 });
    h.store.getState().clear();
    await h.settle(2_000);
    expect(h.saves).toEqual([]);
    expect(h.store.getState()).toMatchObject({ value: defaults, updatedAt: 0, hydrated: false, saving: "idle" });
    expect(h.stored()).toMatchObject({ value: { size: 5 } });
  });

  it.each([
    { later: "a newer change", act: (h: ReturnType<typeof harness>) => h.store.getState().update({ colour: "violet" }), shown: "saving", then: "saved" },
    { later: "a sign-out", act: (h: ReturnType<typeof harness>) => h.store.getState().clear(), shown: "idle", then: "idle" },
  ])("does not show the answer of a save sent before $later", async ({ act, shown, then }) => {
    let answerFirst: (ok: boolean) => void = () => undefined;
    const first = new Promise<boolean>((resolve) => {
      answerFirst = resolve;
    });
    const h = harness({ saveAnswers: [first, true] });
    h.store.getState().hydrate(null);
    h.store.getState().update({ colour: "light" });
    await h.settle(1000);
    expect(h.saves).toHaveLength(1);

    act(h);
    answerFirst(true);
    await h.settle(0);
    expect(h.store.getState().saving).toBe(shown);
    await h.settle(1000);
    expect(h.store.getState().saving).toBe(then);
    expect(h.saves.at(-1)?.value.colour).toBe(then === "saved" ? "violet" : "light");
  });

  it("reset commits the defaults", async () => {
    const h = harness({ local: { value: { colour: "red", size: 2 }, updatedAt: 5 } });
    h.store.getState().hydrate(null);
    h.store.getState().reset();
    expect(h.store.getState().value).toEqual(defaults);
  });
});

describe("synced settings: reconciling with the account", () => {
  const localRecord = { value: { colour: "local", size: 1 }, updatedAt: 500 };

  it.each([
    { name: "the account's copy is newer", local: localRecord, server: { value: { colour: "server", size: 2 }, updatedAt: 600 }, colour: "server", stamp: 600, sent: false },
    { name: "the stamps are equal", local: localRecord, server: { value: { colour: "server", size: 2 }, updatedAt: 500 }, colour: "server", stamp: 500, sent: false },
    { name: "the local copy is newer", local: localRecord, server: { value: { colour: "server", size: 2 }, updatedAt: 400 }, colour: "local", stamp: 1_000, sent: true },
    { name: "only the local copy exists", local: localRecord, server: null, colour: "local", stamp: 1_000, sent: true },
    { name: "only the account's copy exists", local: null, server: { value: { colour: "server", size: 2 }, updatedAt: 400 }, colour: "server", stamp: 400, sent: false },
    { name: "there is neither", local: null, server: null, colour: "green", stamp: 0, sent: false },
    { name: "the local copy is not an object", local: "junk", server: null, colour: "green", stamp: 0, sent: false },
    { name: "the stamp is text", local: { value: { colour: "local" }, updatedAt: "700" }, server: { value: { colour: "server" }, updatedAt: 600 }, colour: "local", stamp: 1_000, sent: true },
  ])("when $name", async ({ local, server, colour, stamp, sent }) => {
    const h = harness({ local });
    h.store.getState().hydrate(server);
    expect(h.store.getState()).toMatchObject({ value: { colour }, updatedAt: stamp, hydrated: true });
    await h.settle(1_000);
    expect(h.saves.map((s) => s.value.colour)).toEqual(sent ? [colour] : []);
  });

  it("applies the local copy at start with its own stamp, and sends only after the account answers", async () => {
    const h = harness({ local: localRecord });
    let answer!: (value: { record: unknown } | null) => void;
    const done = syncWithAccount(h.store, () => new Promise((resolve) => (answer = resolve)));

    expect(h.store.getState()).toMatchObject({ value: { colour: "local" }, updatedAt: 500, hydrated: false, saving: "idle" });
    await h.settle(5_000);
    expect(h.saves).toEqual([]);
    expect(h.writes).toEqual([]);

    answer({ record: { value: { colour: "other device", size: 9 }, updatedAt: 800 } });
    await done;
    await h.settle(2_000);
    expect(h.store.getState()).toMatchObject({ value: { colour: "other device", size: 9 }, updatedAt: 800, hydrated: true });
    expect(h.saves).toEqual([]);
  });

  it("sends a local-only copy once, after the account says it holds none", async () => {
    const h = harness({ local: localRecord });
    await syncWithAccount(h.store, async () => ({ record: null }));
    await h.settle(1_000);
    expect(h.saves).toEqual([{ value: localRecord.value, updatedAt: 1_000 }]);
    await h.settle(5_000);
    expect(h.saves).toHaveLength(1);
  });

  it("keeps the local copy and sends nothing when the account cannot be reached", async () => {
    for (const load of [async () => null, async () => Promise.reject(new Error("offline"))]) {
      const h = harness({ local: localRecord });
      await syncWithAccount(h.store, load);
      await h.settle(2_000);
      expect(h.store.getState()).toMatchObject({ value: localRecord.value, updatedAt: 500, hydrated: true, saving: "idle" });
      expect(h.saves).toEqual([]);
      // The next change is the user's own and goes out.
      h.store.getState().update({ size: 4 });
      await h.settle(1_000);
      expect(h.saves).toHaveLength(1);
    }
  });

  it("sends a change made while the account was being asked", async () => {
    const h = harness({ local: localRecord });
    let answer!: (value: { record: unknown } | null) => void;
    const done = syncWithAccount(h.store, () => new Promise((resolve) => (answer = resolve)));
    h.tick(100);
    h.store.getState().update({ size: 7 });
    answer({ record: { value: { colour: "server", size: 2 }, updatedAt: 900 } });
    await done;
    await h.settle(1_000);
    expect(h.store.getState().value).toEqual({ colour: "local", size: 7 });
    expect(h.saves.map((s) => s.value)).toEqual([{ colour: "local", size: 7 }]);
  });

  it("drops a pending save when the account's newer copy is taken", async () => {
    const h = harness();
    h.store.getState().hydrate(null);
    h.store.getState().update({ size: 3 });
    h.store.getState().hydrate({ value: { colour: "server", size: 8 }, updatedAt: 10_000 });
    await h.settle(2_000);
    expect(h.saves).toEqual([]);
    expect(h.store.getState().value).toEqual({ colour: "server", size: 8 });
  });
});
