// The identifier of this installation: kept in local storage for good, and copied into
// session storage where the presence reporting reads it as its device id.

export const desktopDeviceKey = "tarvello:desktop-device";
export const nowPlayingDeviceKey = "tarvello:now-playing-device";

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function ensureDesktopDeviceId(): void {
  try {
    const stored = localStorage.getItem(desktopDeviceKey);
    const id = stored !== null && uuidPattern.test(stored) ? stored : crypto.randomUUID();
    localStorage.setItem(desktopDeviceKey, id);
    sessionStorage.setItem(nowPlayingDeviceKey, id);
  } catch {
    // Storage disabled or full: the page runs without a remembered identifier.
  }
}
