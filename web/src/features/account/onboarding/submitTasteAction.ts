import { apiEndpoints } from "@/api";
import { homePath } from "@/config/routes";
import { notifyAuthChanged, rememberNextPath } from "@/features/auth";

export type OnboardingFormState = { status: "idle" } | { status: "error"; message: string };

function texts(form: FormData, name: string): string[] {
  return form.getAll(name).filter((value): value is string => typeof value === "string");
}

function artistEntry(text: string): { id: string; name: string } | null {
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) return null;
    const { id, name } = value as { id?: unknown; name?: unknown };
    return typeof id === "string" && typeof name === "string" ? { id, name } : null;
  } catch {
    return null;
  }
}

/** Sends the onboarding choices; on success the authentication provider takes the user home. */
export async function submitTasteAction(_previous: OnboardingFormState, form: FormData): Promise<OnboardingFormState> {
  const artists = texts(form, "artist")
    .map(artistEntry)
    .filter((entry) => entry !== null);
  const result = await apiEndpoints.saveTaste({ genres: texts(form, "genre"), languages: texts(form, "language"), artists });
  if (!result.ok) return { status: "error", message: result.failure.message };
  rememberNextPath(homePath);
  notifyAuthChanged();
  return { status: "idle" };
}
