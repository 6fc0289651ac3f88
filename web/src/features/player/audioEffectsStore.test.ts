import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { syncWithAccount } from "@/api/syncedSettings";
import { builtInPresets, defaultAudioEffects } from "./audioEffects";
import { createAudioEffectsStore } from "./audioEffectsStore";

function harness(local: unknown = null, saveAnswer: () => Promise<boolean> = async () => true) {
  let clock = 10_000;
  let draws = 0;
  let stored: unknown = local;
  const saves: Record<string, unknown>[] = [];
  const store = createAudioEffectsStore({
    now: () => clock,
    random: () => ((draws += 1) * 0.137) % 1,
    readLocal: () => stored,
    writeLocal: (document) => {
      stored = document;
    },
    save: (document) => {
      saves.push(document as Record<string, unknown>);
      return saveAnswer();
    },
  });
  return {
    store,
    saves,
    stored: () => stored as Record<string, unknown> | null,
    advance: async (ms: number) => {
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

describe("audio effects store: actions", () => {
  it.each([
    { partial: { bassDb: 3 }, presetId: "custom" },
    { partial: { preampDb: -1 }, presetId: "custom" },
    { partial: { trebleDb: 2 }, presetId: "custom" },
    { partial: { balance: 0.2 }, presetId: "rock" },
    { partial: { spatial: "hall" as const }, presetId: "rock" },
  ])("update with $partial leaves the preset $presetId", ({ partial, presetId }) => {
    const h = harness();
    h.store.getState().applyPreset("rock");
    h.store.getState().update(partial);
    expect(h.store.getState().effects.presetId).toBe(presetId);
  });

  it("sanitises updates and band changes, which enable the equaliser", () => {
    const h = harness();
    h.store.getState().update({ preampDb: 40, stereoWidth: Number.NaN });
    expect(h.store.getState().effects).toMatchObject({ preampDb: 6, stereoWidth: 1, enabled: false });
    h.store.getState().setBand(2, { gainDb: 99 });
    h.store.getState().setBand(10, { gainDb: 5 });
    expect(h.store.getState().effects.bands[2]).toEqual({ frequency: 125, gainDb: 12, q: 1.4 });
    expect(h.store.getState().effects).toMatchObject({ enabled: true, presetId: "custom" });
    expect(h.store.getState().effects.bands.filter((b) => b.gainDb !== 0)).toHaveLength(1);
  });

  it("applies a preset's curve and keeps the rest", () => {
    const h = harness();
    h.store.getState().update({ balance: -0.5, spatial: "room" });
    h.store.getState().applyPreset("deep");
    const deep = builtInPresets.find((p) => p.id === "deep")!;
    expect(h.store.getState().effects).toMatchObject({ enabled: true, presetId: "deep", preampDb: -4, bassDb: 2, trebleDb: -1, balance: -0.5, spatial: "room" });
    expect(h.store.getState().effects.bands).toEqual(deep.bands);
    h.store.getState().applyPreset("nonexistent");
    expect(h.store.getState().effects.presetId).toBe("deep");
  });

  it("refuses the 21st preset and saves again after a deletion", () => {
    const h = harness();
    const saved = Array.from({ length: 20 }, (_, i) => h.store.getState().savePreset(`Preset ${i}`));
    expect(saved.every((p) => p !== null && p.id.startsWith("user-"))).toBe(true);
    const before = h.store.getState().customPresets;
    expect(h.store.getState().savePreset("One too many")).toBeNull();
    expect(h.store.getState().customPresets).toBe(before);

    const last = saved[19]!;
    expect(h.store.getState().effects.presetId).toBe(last.id);
    h.store.getState().deletePreset(last.id);
    expect(h.store.getState().effects.presetId).toBe("custom");
    expect(h.store.getState().savePreset("")).toMatchObject({ name: "My preset" });
  });

  it("applies a saved user preset", () => {
    const h = harness();
    h.store.getState().setBand(0, { gainDb: 4 });
    const preset = h.store.getState().savePreset("Warm")!;
    h.store.getState().resetAll();
    h.store.getState().applyPreset(preset.id);
    expect(h.store.getState().effects.bands[0].gainDb).toBe(4);
  });

  it("keeps at most ten profiles, and a profile restores a whole sound, enabled", () => {
    const h = harness();
    h.store.getState().update({ balance: 0.3, loudnessLeveler: true });
    const profile = h.store.getState().saveProfile("<Night>")!;
    expect(profile).toMatchObject({ name: "Night", effects: { enabled: true, balance: 0.3 } });
    for (let i = 1; i < 10; i += 1) expect(h.store.getState().saveProfile(`P${i}`)).not.toBeNull();
    expect(h.store.getState().saveProfile("P10")).toBeNull();

    h.store.getState().resetAll();
    expect(h.store.getState().effects).toEqual(defaultAudioEffects);
    expect(h.store.getState().profiles).toHaveLength(10);
    h.store.getState().applyProfile(profile.id);
    expect(h.store.getState().effects).toMatchObject({ enabled: true, balance: 0.3, loudnessLeveler: true });
    h.store.getState().deleteProfile(profile.id);
    expect(h.store.getState().profiles).toHaveLength(9);
  });

  it("resetCurve flattens the curve and keeps the effects disabled", () => {
    const h = harness();
    h.store.getState().applyPreset("rock");
    h.store.getState().update({ enabled: false });
    h.store.getState().resetCurve();
    expect(h.store.getState().effects).toMatchObject({ enabled: false, presetId: "flat", preampDb: 0 });
    expect(h.store.getState().effects.bands).toEqual(defaultAudioEffects.bands);
  });
});

describe("audio effects store: saving", () => {
  it("sends one PUT a second after the last of five changes, and stores the flat document", async () => {
    const h = harness();
    h.store.getState().hydrate(null);
    await h.advance(1_000);
    h.saves.length = 0;
    for (let i = 0; i < 5; i += 1) {
      h.store.getState().setBand(i, { gainDb: i + 1 });
      await h.advance(200);
    }
    expect(h.saves).toHaveLength(0);
    await h.advance(799);
    expect(h.saves).toHaveLength(0);
    await h.advance(1);
    expect(h.saves).toHaveLength(1);
    expect(h.saves[0]).toMatchObject({ updatedAt: 11_800, customPresets: [], profiles: [] });
    expect((h.saves[0].effects as typeof defaultAudioEffects).bands[4].gainDb).toBe(5);
    expect(h.stored()).toEqual(h.saves[0]);
    expect(h.store.getState().saving).toBe("saved");
  });

  it("retries a failed save only on request", async () => {
    let answer = false;
    const h = harness(null, async () => answer);
    h.store.getState().hydrate(null);
    h.store.getState().update({ enabled: true });
    await h.advance(1_000);
    expect(h.store.getState().saving).toBe("failed");
    answer = true;
    h.store.getState().retrySave();
    await h.advance(1_000);
    expect(h.store.getState().saving).toBe("saved");
    expect(h.saves).toHaveLength(2);
  });
});

describe("audio effects store: reconciling with the account", () => {
  const local = { effects: { enabled: true, preampDb: -2 }, customPresets: [], profiles: [], updatedAt: 5_000 };
  const account = (updatedAt: number) => ({ effects: { enabled: true, preampDb: -7 }, customPresets: [], profiles: [], updatedAt });

  it.each([
    { name: "a newer account copy is adopted, nothing sent", local, answer: { record: account(6_000) }, preampDb: -7, sent: 0 },
    { name: "equal stamps take the account's copy", local, answer: { record: account(5_000) }, preampDb: -7, sent: 0 },
    { name: "a newer local copy is kept and sent once", local, answer: { record: account(4_000) }, preampDb: -2, sent: 1 },
    { name: "a local-only copy is kept and sent after the account answers", local, answer: { record: null }, preampDb: -2, sent: 1 },
    { name: "an account failure keeps the local copy", local, answer: null, preampDb: -2, sent: 0 },
    { name: "an account copy alone is adopted", local: null, answer: { record: account(1) }, preampDb: -7, sent: 0 },
  ])("$name", async ({ local: stored, answer, preampDb, sent }) => {
    const h = harness(stored);
    let respond!: (value: { record: unknown } | null) => void;
    const done = syncWithAccount(h.store, () => new Promise((resolve) => (respond = resolve)));

    // The local copy applies at once, unchanged and unsent.
    expect(h.store.getState().effects.preampDb).toBe(stored ? -2 : 0);
    expect(h.store.getState().updatedAt).toBe(stored ? 5_000 : 0);
    await h.advance(3_000);
    expect(h.saves).toHaveLength(0);
    expect(h.stored()).toEqual(stored);

    respond(answer);
    await done;
    await h.advance(3_000);
    expect(h.store.getState().effects.preampDb).toBe(preampDb);
    expect(h.store.getState().hydrated).toBe(true);
    expect(h.saves).toHaveLength(sent);
    if (sent) expect(h.saves[0]).toMatchObject({ effects: { preampDb: -2 }, updatedAt: 13_000 });
  });
});
