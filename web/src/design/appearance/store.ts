// The appearance store: local storage "tarvello:appearance" at once, the account after a
// quiet second (the personalisation module is loaded on the first save).
import { createSyncedSettingsStore, localStorageRecord, syncWithAccount } from "@/api/syncedSettings";
import { defaultAppearance, sanitizeAppearance, type Appearance } from "./model";

export const appearanceStorageKey = "tarvello:appearance";

export const useAppearanceStore = createSyncedSettingsStore<Appearance>({
  sanitize: sanitizeAppearance,
  defaults: defaultAppearance,
  ...localStorageRecord(appearanceStorageKey),
  async save(record) {
    const { saveAppearanceAction } = await import("@/api/personalize");
    return (await saveAppearanceAction(record)).ok;
  },
});

/** Applies the local copy at once, then reconciles with the account's copy once it answers. */
export async function syncAppearanceWithAccount(): Promise<void> {
  await syncWithAccount(useAppearanceStore, async () => {
    const { loadPersonalizationAction } = await import("@/api/personalize");
    const loaded = await loadPersonalizationAction();
    return loaded && { record: loaded.appearance };
  });
}
