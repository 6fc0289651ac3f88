// Words and numbers of the friends and profile screens.
import { entityTint } from "@/design/artwork/entityTint";

const platformWords: Record<string, string> = { android: "Android", ios: "iPhone", desktop: "computer" };

/** The status line of a friend's card. */
export function friendStatusLine(
  friend: { status: "playing" | "paused" | "recent"; platform: string | null; lastPlayedAt: string | null },
  serviceNowMs: number,
): string {
  if (friend.status === "playing") {
    const word = friend.platform ? platformWords[friend.platform] : undefined;
    return word ? `Listening now on ${word}` : "Listening now";
  }
  if (friend.status === "paused") return "Paused";
  const since = friend.lastPlayedAt ? Date.parse(friend.lastPlayedAt) : Number.NaN;
  return Number.isNaN(since) ? "Played " : `Played ${timeSincePlayed(serviceNowMs - since)}`;
}

/** "just now", "12 min ago", "2 h ago", "3 d ago": each unit rounded to the nearest whole. */
export function timeSincePlayed(elapsedMs: number): string {
  if (elapsedMs < 60_000) return "just now";
  const minutes = Math.round(elapsedMs / 60_000);
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  return `${Math.round(hours / 24)} d ago`;
}

/** The age of an activity entry: "now", "5m", "3h", "2d", each rounded down. */
export function activityAge(elapsedMs: number): string {
  const seconds = Math.floor(Math.max(0, elapsedMs) / 1000);
  if (seconds < 60) return "now";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h`;
  return `${Math.floor(hours / 24)}d`;
}

/** A friend's position now: extrapolated from the anchor while playing, capped at the duration. */
export function friendPositionMs(
  friend: { status: string; positionMs: number; anchorServerTimeMs: number; track: { durationMs: number } | null },
  serviceNowMs: number,
): number {
  if (friend.status !== "playing") return friend.positionMs;
  const position = friend.positionMs + Math.max(0, serviceNowMs - friend.anchorServerTimeMs);
  const duration = friend.track?.durationMs ?? 0;
  return duration > 0 ? Math.min(position, duration) : position;
}

/** 999, 1.5K, 2M: one decimal at most, a trailing ".0" dropped. */
export function compactCount(value: number): string {
  const scaled = (divisor: number, unit: string) => `${(value / divisor).toFixed(1).replace(/\.0$/, "")}${unit}`;
  if (value >= 1_000_000) return scaled(1_000_000, "M");
  if (value >= 1000) return scaled(1000, "K");
  return String(value);
}

const hexColour = /^#[0-9a-fA-F]{6}$/;

/**
 * The colour of a profile's header. The service's accent colour goes into a CSS gradient, so
 * only a plain "#rrggbb" is taken; anything else gets the handle's tint.
 */
export function profileAccent(accentColor: string | null, handle: string): string {
  return accentColor && hexColour.test(accentColor) ? accentColor : entityTint(handle);
}
