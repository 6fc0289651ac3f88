// A different account on this computer must not inherit anything of the previous one: its
// appearance, audio effects, remembered queue, recent searches, sorts or cached screens, nor
// what the page holds of them in memory. Each account's records wait for its next sign-in (see
// the api's kept records); the switch happens as a page load starts, so a sign-in of another
// account than the recorded one, like a Log out, reloads the page.
import { hasKeptRecords, localAccountKey, requestAccountRecords } from "@/api";

export { localAccountKey };
export const accountSettingsKeys = ["tarvello:appearance", "tarvello:audio-effects"] as const;
export const accountStateKeys = [...accountSettingsKeys, "tarvello:queue", "tarvello:queueIndex", "tarvello:progress"] as const;

// The account applied in this page load.
let appliedAccountId: string | null = null;

function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function reloadPage(): void {
  window.location.reload();
}

export function applyLocalAccount(userId: string, storage: Storage | null = pageStorage(), reload: () => void = reloadPage): void {
  if (!storage || userId === appliedAccountId) return;
  const switchedInThisLoad = appliedAccountId !== null;
  appliedAccountId = userId;
  try {
    const recorded = storage.getItem(localAccountKey);
    if (recorded === userId && !switchedInThisLoad) return;
    if (recorded === null && !hasKeptRecords(userId, storage)) {
      // The first account on this computer (or one new to it after a Log out) takes the page as
      // it is, starting from the service's copies of its synced settings.
      for (const key of accountSettingsKeys) storage.removeItem(key);
      storage.setItem(localAccountKey, userId);
      if (switchedInThisLoad) reload();
      return;
    }
    requestAccountRecords(userId, storage);
  } catch {
    // Storage disabled or full: nothing is kept for anyone to switch.
    if (!switchedInThisLoad) return;
  }
  reload();
}

/**
 * Applies the signed-in account while the signed-in shell renders, so that a switch reloads the
 * page before the shell below it shows or saves anything.
 */
export function LocalAccountGuard({ id }: { id: string | null | undefined }) {
  if (typeof id === "string" && id !== "") applyLocalAccount(id);
  return null;
}
