// Small shared helpers of the player bar; song lists use `formatDuration` as well.

/** "m:ss", or "h:mm:ss" from an hour on; anything not a finite, non-negative time is "0:00". */
export function formatDuration(ms: number): string {
  if (!Number.isFinite(ms) || ms < 0) return "0:00";
  const total = Math.floor(ms / 1000);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = String(total % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`;
}

export function joinArtistNames(artists: readonly { name: string }[]): string {
  return artists.map((artist) => artist.name).join(", ");
}

export function clampPercent(value: number): number {
  if (Number.isNaN(value)) return 0;
  return Math.min(100, Math.max(0, value));
}
