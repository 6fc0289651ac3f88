// The sound settings store: "tarvello:audio-effects" locally at once, the account's
// personalisation record after a quiet second, newest wins between the two.
import { createSyncedSettingsStore, localStorageRecord, syncWithAccount, type SyncedSettingsStore } from "@/api/syncedSettings";
import {
  applyPresetToEffects,
  builtInPresets,
  defaultEffects,
  effectLimits,
  makeIdSeed,
  makeSoundProfile,
  makeUserPreset,
  readEffectsDocument,
  sanitizeAudioEffects,
  sanitizeEffectsSettings,
  type AudioEffects,
  type EffectsSettings,
  type EqualizerBand,
  type EqualizerPreset,
  type SoundProfile,
} from "./audioEffects";

export const audioEffectsStorageKey = "tarvello:audio-effects";

export interface AudioEffectsActions {
  update(partial: Partial<AudioEffects>): void;
  setBand(index: number, partial: Partial<EqualizerBand>): void;
  applyPreset(presetId: string): void;
  savePreset(name: string): EqualizerPreset | null;
  deletePreset(presetId: string): void;
  saveProfile(name: string): SoundProfile | null;
  applyProfile(profileId: string): void;
  deleteProfile(profileId: string): void;
  resetCurve(): void;
  resetAll(): void;
}

export type AudioEffectsStore = SyncedSettingsStore<EffectsSettings, EffectsSettings, AudioEffectsActions>;

export interface AudioEffectsStoreOptions {
  readLocal(): unknown;
  writeLocal(document: unknown): void;
  save(document: unknown): Promise<boolean>;
  now?: () => number;
  saveDebounceMs?: number;
  /** Draws the random part of new preset and profile ids. */
  random?: () => number;
}

const emptySettings = (): EffectsSettings => ({ effects: defaultEffects(), customPresets: [], profiles: [] });

const shapesTheCurve = ["preampDb", "bassDb", "trebleDb"] as const;

export function createAudioEffectsStore(options: AudioEffectsStoreOptions): AudioEffectsStore {
  const now = options.now ?? (() => Date.now());
  return createSyncedSettingsStore<EffectsSettings, EffectsSettings, AudioEffectsActions>({
    sanitize: sanitizeEffectsSettings,
    defaults: emptySettings(),
    readLocal: options.readLocal,
    writeLocal: options.writeLocal,
    save: options.save,
    now,
    saveDebounceMs: options.saveDebounceMs,
    // The document is flat: {effects, customPresets, profiles, updatedAt}.
    encode: ({ value, updatedAt }) => ({ ...value, updatedAt }),
    decode: (raw) => {
      const { updatedAt, ...value } = readEffectsDocument(raw) ?? { ...emptySettings(), updatedAt: 0 };
      return { value, updatedAt };
    },
    fields: ({ effects, customPresets, profiles }) => ({ effects, customPresets, profiles }),
    actions: ({ read, commit }) => {
      const current = () => read().value;
      const setEffects = (effects: AudioEffects) => commit({ ...current(), effects: sanitizeAudioEffects(effects) });
      const seed = () => makeIdSeed(now(), options.random);
      return {
        update(partial) {
          const effects = current().effects;
          const merged = { ...effects, ...partial };
          if (shapesTheCurve.some((key) => key in partial && partial[key] !== effects[key])) merged.presetId = "custom";
          setEffects(merged);
        },
        setBand(index, partial) {
          const effects = current().effects;
          if (!Number.isInteger(index) || index < 0 || index >= effects.bands.length) return;
          const bands = effects.bands.map((band, i) => (i === index ? { ...band, ...partial } : band));
          setEffects({ ...effects, bands, presetId: "custom", enabled: true });
        },
        applyPreset(presetId) {
          const found = builtInPresets.find((p) => p.id === presetId) ?? current().customPresets.find((p) => p.id === presetId);
          if (found) setEffects(applyPresetToEffects(current().effects, found));
        },
        savePreset(name) {
          const settings = current();
          if (settings.customPresets.length >= effectLimits.customPresets) return null;
          const preset = makeUserPreset(settings.effects, name, seed());
          commit({
            ...settings,
            customPresets: [...settings.customPresets, preset],
            effects: { ...settings.effects, presetId: preset.id },
          });
          return preset;
        },
        deletePreset(presetId) {
          const settings = current();
          const effects = settings.effects.presetId === presetId ? { ...settings.effects, presetId: "custom" } : settings.effects;
          commit({ ...settings, effects, customPresets: settings.customPresets.filter((p) => p.id !== presetId) });
        },
        saveProfile(name) {
          const settings = current();
          if (settings.profiles.length >= effectLimits.profiles) return null;
          const profile = makeSoundProfile(settings.effects, name, seed());
          commit({ ...settings, profiles: [...settings.profiles, profile] });
          return profile;
        },
        applyProfile(profileId) {
          const profile = current().profiles.find((p) => p.id === profileId);
          if (profile) setEffects({ ...profile.effects, enabled: true });
        },
        deleteProfile(profileId) {
          const settings = current();
          commit({ ...settings, profiles: settings.profiles.filter((p) => p.id !== profileId) });
        },
        resetCurve() {
          const effects = current().effects;
          setEffects({ ...applyPresetToEffects(effects, builtInPresets[0]), enabled: effects.enabled });
        },
        resetAll() {
          commit({ ...current(), effects: defaultEffects() });
        },
      };
    },
  });
}

/** The page's sound settings. */
export const useAudioEffectsStore: AudioEffectsStore = createAudioEffectsStore({
  ...localStorageRecord(audioEffectsStorageKey),
  async save(document) {
    const { saveAudioEffectsAction } = await import("@/api/personalize");
    return (await saveAudioEffectsAction(document)).ok;
  },
});

/** Applies the local sound at once, then reconciles with the account's copy once it answers. */
export async function syncAudioEffectsWithAccount(store: AudioEffectsStore = useAudioEffectsStore): Promise<void> {
  await syncWithAccount(store, async () => {
    const { loadPersonalizationAction } = await import("@/api/personalize");
    const loaded = await loadPersonalizationAction();
    return loaded && { record: loaded.audioEffects };
  });
}
