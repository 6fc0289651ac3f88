import { beforeEach, describe, expect, it, vi } from "vitest";
import { keptAccountsKey, nextAccountKey, openAccountRecords } from "@/api";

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

  it.each([
    ["another account signs in in the same page load", ["user-a", "user-b"]],
    ["another account than the recorded one signs in as the page starts", ["user-b"]],
  ])("when %s, asks the next page load for the switch and reloads once, touching nothing before it", async (_, accounts) => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage("user-a");
    const reload = vi.fn();
    for (const account of [...accounts, "user-b"]) applyLocalAccount(account, localStorage, reload);
    expect(remaining()).toEqual(allKeys);
    expect(localStorage.getItem(nextAccountKey)).toBe("user-b");
    expect(reload).toHaveBeenCalledTimes(1);
    // The page saves the queue it holds in memory as it goes: still the previous account's.
    localStorage.setItem("tarvello:queue", "saved as the page left");

    openAccountRecords(localStorage);
    expect(remaining()).toEqual([]);
    expect(localStorage.getItem("tarvello:local-account")).toBe("user-b");
    expect(localStorage.getItem(nextAccountKey)).toBeNull();
    const kept = JSON.parse(localStorage.getItem(keptAccountsKey) ?? "{}") as Record<string, Record<string, string>>;
    expect(Object.keys(kept)).toEqual(["user-a"]);
    expect(kept["user-a"]["tarvello:queue"]).toBe("saved as the page left");
  });

  it("reloads into an account's kept records at its sign-in after a Log out", async () => {
    const { applyLocalAccount } = await freshPageLoad();
    fillStorage("user-a");
    localStorage.setItem(nextAccountKey, "");
    openAccountRecords(localStorage);
    expect(remaining()).toEqual([]);
    const reload = vi.fn();
    applyLocalAccount("user-a", localStorage, reload);
    expect(reload).toHaveBeenCalledTimes(1);
    openAccountRecords(localStorage);
    expect(remaining()).toEqual(allKeys);
    expect(localStorage.getItem(keptAccountsKey)).toBeNull();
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
