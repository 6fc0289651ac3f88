// The account's personalisation record: the appearance and the audio effects, each stored by
// the service as the page sends it. Loaded on demand by the synced settings stores.
import { apiEndpoints } from "./endpoints";
import type { ApiFailure } from "./client";
import type { PersonalizationPatch } from "./contracts";

export type PersonalizationSaveResult = { ok: true; updatedAt: number } | { ok: false; reason: "rate_limited" | "unauthenticated" | "invalid" };

export interface LoadedPersonalization {
  audioEffects: unknown;
  appearance: unknown;
}

function saveReason(failure: ApiFailure): "rate_limited" | "unauthenticated" | "invalid" {
  return failure.code === "rate_limited" || failure.code === "unauthenticated" ? failure.code : "invalid";
}

/** Both records (each null when the account holds none), or null when the request fails. */
export async function loadPersonalizationAction(): Promise<LoadedPersonalization | null> {
  const result = await apiEndpoints.fetchPersonalization();
  if (!result.ok) return null;
  return { audioEffects: result.value.audioEffects ?? null, appearance: result.value.appearance ?? null };
}

export async function saveAppearanceAction(record: unknown): Promise<PersonalizationSaveResult> {
  const result = await apiEndpoints.savePersonalization({ appearance: record } as PersonalizationPatch);
  return result.ok ? { ok: true, updatedAt: result.value.updatedAt } : { ok: false, reason: saveReason(result.failure) };
}

export async function saveAudioEffectsAction(record: unknown): Promise<PersonalizationSaveResult> {
  const result = await apiEndpoints.savePersonalization({ audioEffects: record } as PersonalizationPatch);
  return result.ok ? { ok: true, updatedAt: result.value.updatedAt } : { ok: false, reason: saveReason(result.failure) };
}
