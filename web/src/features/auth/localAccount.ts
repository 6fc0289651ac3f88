// A different account on this computer must not inherit anything of the previous one: its
// appearance, audio effects, remembered queue, recent searches, sorts or cached screens. The id
// of the last account signed in here is kept in local storage; when another one signs in, every
// record of the previous account is removed (the records of this computer, and those that keep
// each account's part apart themselves, stay: see the api's kept records).
import { removeAccountRecords } from "@/api";

export const localAccountKey = "tarvello:local-account";
export const accountSettingsKeys = ["tarvello:appearance", "tarvello:audio-effects"] as const;
export const accountStateKeys = [...accountSettingsKeys, "tarvello:queue", "tarvello:queueIndex", "tarvello:progress"] as const;

// The account applied in this page load. A page load never switches accounts in place:
// the stores have already read the old account's records, so a switch reloads the page.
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
    if (recorded !== userId) {
      // The first account on this computer starts from the service's copies of its synced
      // settings; a different, recorded account's records all go.
      if (recorded) removeAccountRecords(storage);
      else for (const key of accountSettingsKeys) storage.removeItem(key);
      storage.setItem(localAccountKey, userId);
    }
  } catch {
    // Storage disabled or full: the reset is simply not recorded.
  }
  if (switchedInThisLoad) reload();
}

/**
 * Applies the signed-in account while the signed-in shell renders, so the removal happens
 * before any store below it reads its local record.
 */
export function LocalAccountGuard({ id }: { id: string | null | undefined }) {
  if (typeof id === "string" && id !== "") applyLocalAccount(id);
  return null;
}
