// The Connections tab's requests, messages and the preview's small helpers.
import { apiEndpoints } from "@/api";

export const discordColour = "#5865F2";
export const disconnectConfirmMs = 4000;

export const discordConnectMessages: Readonly<Record<string, string>> = {
  not_configured: "Discord sharing isn't available right now.",
  denied: "Discord connection was cancelled.",
  insufficient_scope: "Discord didn't grant permission to share your activity. Connect again and approve every requested permission.",
  provider_error: "Discord couldn't complete the connection. Try again.",
  invalid_state: "That Discord connection expired. Start again from here.",
  already_linked: "That Discord account is already connected to another Tarvello account.",
  rate_limited: "Too many connection attempts. Wait a few minutes and try again.",
  connect_failed: "We couldn't connect Discord. Try again shortly.",
};

export const discordSharingMessages = {
  unauthenticated: "Your session expired. Sign in again to change Discord sharing.",
  rate_limited: "You're changing this too quickly. Try again in a moment.",
  failed: "We couldn't update Discord sharing. Try again.",
} as const;

export const discordDisconnectMessages = {
  unauthenticated: "Your session expired. Sign in again to disconnect Discord.",
  rate_limited: "You're changing this too quickly. Try again in a moment.",
  failed: "We couldn't disconnect Discord. Try again.",
} as const;

export type DiscordFailure = keyof typeof discordSharingMessages;

export const discordConnectMessage = (code: string) =>
  Object.hasOwn(discordConnectMessages, code) ? discordConnectMessages[code] : discordConnectMessages.connect_failed;

const reasonOf = (code: string): DiscordFailure => (code === "unauthenticated" || code === "rate_limited" ? code : "failed");

export async function setDiscordSharing(enabled: boolean): Promise<{ ok: true; enabled: boolean } | { ok: false; reason: DiscordFailure }> {
  const result = await apiEndpoints.updateDiscordSharing(enabled);
  return result.ok ? { ok: true, enabled: result.value.enabled } : { ok: false, reason: reasonOf(result.failure.code) };
}

export async function removeDiscordConnection(): Promise<{ ok: true } | { ok: false; reason: DiscordFailure }> {
  const result = await apiEndpoints.disconnectDiscord();
  return result.ok ? { ok: true } : { ok: false, reason: reasonOf(result.failure.code) };
}

/** The larger artwork Discord shows for a track; null when there is none worth showing. */
export function previewArtworkUrl(url: string | null | undefined): string | null {
  if (!url || url.startsWith("/") || /tarvello-lockup|default/i.test(url)) return null;
  return url.replace(/(?<!\d)(\d{2,3})x\1(?=[._-])/, "500x500");
}

/** Milliseconds as minutes and seconds, "mm:ss"; minutes are never folded into hours. */
export function formatClock(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}
