// The account screen's form actions, loaded with the first save. Each answers a plain object and
// never throws for a failed request; the mutations in api/ wrap them and mark what they change.
import { apiEndpoints, type ApiResult } from "@/api";
import type { NotificationKind } from "@/api/contracts";
import { normaliseHandle } from "./handles";
import { knownNotificationPreferences, notificationKinds, type NotificationChoice } from "./settings/notificationTypes";

export type { NotificationChoice };

export type FormActionResult = { success: true } | { error: string };

function textEntry(form: FormData, name: string): string {
  const value = form.get(name);
  return typeof value === "string" ? value.trim() : "";
}

function settle<T>(result: ApiResult<T>): FormActionResult {
  return result.ok ? { success: true } : { error: result.failure.message };
}

export type HandleCheck =
  | { status: "available" | "yours"; handle: string }
  | { status: "invalid" | "reserved" | "taken"; handle: string | null; message: string }
  | { status: "error"; message: string };

export async function checkHandleAction(handle: string): Promise<HandleCheck> {
  const result = await apiEndpoints.checkHandleAvailability(handle);
  if (!result.ok) return { status: "error", message: result.failure.message };
  const answer = result.value;
  if (answer.status === "available" || answer.status === "yours") return { status: answer.status, handle: answer.handle ?? handle };
  return { status: answer.status, handle: answer.handle, message: answer.message ?? "That username can't be used." };
}

/**
 * Saves the profile. The handle goes out in the form it was checked in, and a bio entry the
 * form leaves out stays out of the request, so that an untouched bio is not wiped.
 */
export async function updateProfileAction(form: FormData): Promise<FormActionResult> {
  const body: { displayName: string; handle: string; bio?: string } = {
    displayName: textEntry(form, "displayName"),
    handle: normaliseHandle(textEntry(form, "handle")),
  };
  if (form.has("bio")) body.bio = textEntry(form, "bio");
  return settle(await apiEndpoints.updateAccountProfile(body));
}

export async function updateTasteAction(form: FormData): Promise<FormActionResult> {
  const texts = (name: string) => form.getAll(name).filter((value): value is string => typeof value === "string");
  return settle(
    await apiEndpoints.updateTaste({ genres: texts("genres"), artists: texts("artists").map((name) => ({ name })) }),
  );
}

// Playback preferences belong to the player, which also saves them from the sound panel.
export { updatePreferencesAction } from "@/features/player";

export async function saveNotificationPreference(
  preference: unknown,
): Promise<{ ok: true; preferences: NotificationChoice[] } | { ok: false; message: string }> {
  const candidate = (preference ?? {}) as { type?: unknown; enabled?: unknown };
  if (!(notificationKinds as readonly unknown[]).includes(candidate.type) || typeof candidate.enabled !== "boolean") {
    return { ok: false, message: "That request was not valid." };
  }
  const result = await apiEndpoints.updateNotificationPreference({
    type: candidate.type as NotificationKind,
    enabled: candidate.enabled,
  });
  if (!result.ok) return { ok: false, message: result.failure.message };
  return { ok: true, preferences: knownNotificationPreferences(result.value.preferences) };
}
