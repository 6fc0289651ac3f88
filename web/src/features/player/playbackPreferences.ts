// The account's playback preferences: the form action of the Playback settings and the
// one-field saves of the sound panel.
import { apiEndpoints, meQueryKey, queryClient } from "@/api";
import type { PlaybackPreferencesPatch } from "@/api/contracts";

const preferenceSwitches = ["autoplay", "gaplessPlayback", "volumeNormalization", "autoResume", "rememberQueue"] as const;
const preferenceNumbers = ["crossfadeSeconds", "defaultVolume"] as const;

/**
 * Saves the preferences a form holds: a switch reads true only for the text "true", a number
 * only as a decimal integer; fields the form leaves out are not sent. Never throws.
 */
export async function updatePreferencesAction(
  form: FormData,
): Promise<{ success: true; data: PlaybackPreferencesPatch } | { error: string }> {
  const data: PlaybackPreferencesPatch = {};
  for (const field of preferenceSwitches) {
    if (form.has(field)) data[field] = form.get(field) === "true";
  }
  for (const field of preferenceNumbers) {
    const entry = form.get(field);
    if (typeof entry !== "string") continue;
    const text = entry.trim();
    const value = /^[+-]?\d+$/.test(text) ? Number.parseInt(text, 10) : Number.NaN;
    if (Number.isFinite(value)) data[field] = value;
  }
  const result = await apiEndpoints.updateUserPreferences(data);
  if (!result.ok) return { error: result.failure.message };
  // The preferences are part of the account's user; a screen that shows them reads it again.
  void queryClient.invalidateQueries({ queryKey: meQueryKey });
  return { success: true, data };
}

export type PlaybackPreferenceName = (typeof preferenceSwitches)[number] | (typeof preferenceNumbers)[number];

/** Sends one preference to the account without waiting; the player already follows it, so a failure is not shown. */
export function savePlaybackPreference(name: PlaybackPreferenceName, value: string): void {
  const form = new FormData();
  form.append(name, value);
  void updatePreferencesAction(form).catch(() => undefined);
}
