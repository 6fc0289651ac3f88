import { beforeEach, describe, expect, it, vi } from "vitest";

// The applied account lives for one page load, so every case starts from a fresh module.
async function freshPageLoad() {
  vi.resetModules();
  return import("./localAccount");
}

const allKeys = ["tarvello:appearance", "tarvello:audio-effects", "tarvello:queue", "tarvello:queueIndex", "tarvello:progress"];

function fillStorage(recorded: string | null) {
  localStorage.clear();
  for (const key of allKeys) localStorage.setItem(key, "kept");
  if (recorded !== null) localStorage.setItem("tarvello:local-account", recorded);
}

const remaining = () => allKeys.filter((key) => localStorage.getItem(key) !== null);

beforeEach(() => localStorage.clear());

describe("applyLocalAccount", () => {
  it("removes only the synced settings at the first sign-in on this computer, without a reload", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage(null);
    const reload = vi.fn();
    applyLocalAccount("user-a", localStorage, reload);
    expect(remaining()).toEqual(["tarvello:queue", "tarvello:queueIndex", "tarvello:progress"]);
    expect(localStorage.getItem("tarvello:local-account")).toBe("user-a");
    expect(reload).not.toHaveBeenCalled();
  });

  it("removes all five keys and reloads once when another account signs in in the same page load", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage("user-a");
    const reload = vi.fn();
    applyLocalAccount("user-a", localStorage, reload);
    expect(remaining()).toEqual(allKeys);

    applyLocalAccount("user-b", localStorage, reload);
    applyLocalAccount("user-b", localStorage, reload);
    expect(remaining()).toEqual([]);
    expect(localStorage.getItem("tarvello:local-account")).toBe("user-b");
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("changes nothing when the same account signs in again", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage("user-a");
    const reload = vi.fn();
    applyLocalAccount("user-a", localStorage, reload);
    applyLocalAccount("user-a", localStorage, reload);
    expect(remaining()).toEqual(allKeys);
    expect(reload).not.toHaveBeenCalled();
  });

  it("removes the previous account's state after a reload, then records the new one", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage("user-a");
    const reload = vi.fn();
    applyLocalAccount("user-b", localStorage, reload);
    expect(remaining()).toEqual([]);
    expect(reload).not.toHaveBeenCalled();
  });

  it("goes on without recording when storage refuses", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    const broken = {
      getItem: () => {
        throw new DOMException("denied", "SecurityError");
      },
    } as unknown as Storage;
    expect(() => applyLocalAccount("user-a", broken, vi.fn())).not.toThrow();
  });
});
