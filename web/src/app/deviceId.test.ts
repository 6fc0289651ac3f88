import { afterEach, describe, expect, it, vi } from "vitest";
import { desktopDeviceKey, ensureDesktopDeviceId, nowPlayingDeviceKey } from "./deviceId";

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("ensureDesktopDeviceId", () => {
  it.each([
    { name: "an upper-case identifier is kept", stored: "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", kept: true },
    { name: "a lower-case identifier is kept", stored: "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d", kept: true },
    { name: "an identifier without dashes is replaced", stored: "0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d", kept: false },
    { name: "an identifier with a trailing character is replaced", stored: "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5dx", kept: false },
    { name: "a missing identifier is created", stored: null, kept: false },
  ])("$name, and session storage gets the same value", ({ stored, kept }) => {
    if (stored !== null) localStorage.setItem(desktopDeviceKey, stored);
    ensureDesktopDeviceId();
    const id = localStorage.getItem(desktopDeviceKey);
    if (kept) expect(id).toBe(stored);
    else expect(id).toMatch(uuid);
    expect(sessionStorage.getItem(nowPlayingDeviceKey)).toBe(id);
  });

  it("ends quietly when storage refuses", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => ensureDesktopDeviceId()).not.toThrow();
    expect(sessionStorage.getItem(nowPlayingDeviceKey)).toBeNull();
  });
});
