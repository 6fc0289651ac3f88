// The Security tab's form actions and the words of its device list.
import { apiEndpoints } from "@/api";
import { authForget, authLogoutAll } from "@/features/auth";

export type FormOutcome<T extends object = object> = ({ success: true } & T) | { error: string };

const field = (form: FormData, name: string) => {
  const value = form.get(name);
  return typeof value === "string" ? value : "";
};

export async function changePasswordAction(form: FormData): Promise<FormOutcome<{ sessionsRevoked: true }>> {
  const currentPassword = field(form, "currentPassword");
  const newPassword = field(form, "newPassword");
  const confirmPassword = field(form, "confirmPassword");
  if (newPassword !== confirmPassword) return { error: "Those passwords do not match." };
  const result = await apiEndpoints.changePassword({ currentPassword, newPassword, confirmPassword });
  if (!result.ok) return { error: result.failure.message };
  return { success: true, sessionsRevoked: true };
}

export async function signOutEverywhereAction(): Promise<FormOutcome<{ allSessionsRevoked: true }>> {
  const result = await apiEndpoints.logoutEverywhere();
  if (!result.ok) return { error: "We could not sign your devices out. Try again." };
  await authLogoutAll().catch(() => undefined);
  return { success: true, allSessionsRevoked: true };
}

export async function deleteAccountAction(form: FormData): Promise<FormOutcome> {
  const confirmText = field(form, "confirmText");
  if (confirmText !== "DELETE") return { error: "You must type DELETE to confirm." };
  const currentPassword = field(form, "currentPassword");
  const result = await apiEndpoints.deleteAccount(currentPassword === "" ? { confirmText } : { confirmText, currentPassword });
  if (!result.ok) return { error: result.failure.message };
  await authForget().catch(() => undefined);
  return { success: true };
}

export const deletionSummary = ["Playlists and liked songs", "Listening history and stats", "Profile, followers and settings"] as const;

// The more specific words come first: a phone's agent also names Linux or "like Mac OS X",
// and Chrome's, Edge's and Discord's agents all name Chrome (and Safari).
const systems: readonly [RegExp, string][] = [
  [/Android/, "Android"],
  [/iOS|iPhone|iPad/, "iOS"],
  [/Windows/, "Windows"],
  [/Mac/, "MacOS"],
  [/Linux/, "Linux"],
];
const browsers: readonly [RegExp, string][] = [
  [/Discord/, "Discord"],
  [/Firefox/, "Firefox"],
  [/Edg/, "Edge"],
  [/Chrome/, "Chrome"],
  [/Safari/, "Safari"],
];

export function describeUserAgent(userAgent: string | null | undefined): { os: string; browser: string; isPhone: boolean } {
  if (!userAgent) return { os: "Unknown OS", browser: "Unknown Browser", isPhone: false };
  const os = systems.find(([pattern]) => pattern.test(userAgent))?.[1] ?? "Unknown OS";
  const browser = browsers.find(([pattern]) => pattern.test(userAgent))?.[1] ?? "Unknown Browser";
  return { os, browser, isPhone: os === "Android" || os === "iOS" };
}

export function lastSeenText(lastSeenAtMs: number, now = Date.now()): string {
  const minutes = Math.floor((now - lastSeenAtMs) / 60_000);
  const hours = Math.floor(minutes / 60);
  const days = Math.floor(hours / 24);
  if (minutes < 60) return "less than an hour ago";
  if (hours < 24) return `${hours} ${hours === 1 ? "hour" : "hours"} ago`;
  if (days < 7) return `${days} ${days === 1 ? "day" : "days"} ago`;
  return new Date(lastSeenAtMs).toLocaleDateString();
}
