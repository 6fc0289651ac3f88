export const entityTintPalette = [
  "#5b3f8f",
  "#1f5f57",
  "#7a3b52",
  "#2f4f7a",
  "#6b4a2f",
  "#3f5a2f",
  "#4a3f75",
  "#7a5230",
  "#2f5f6b",
  "#6b3550",
] as const;

export const fallbackTint = "#3f3f46";

/** A stable colour for an entity without artwork: FNV-1a of the seed picks a palette entry. */
export function entityTint(seed: string): string {
  if (!seed) return fallbackTint;
  let hash = 2166136261;
  for (let i = 0; i < seed.length; i += 1) {
    hash ^= seed.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return entityTintPalette[hash % entityTintPalette.length] ?? fallbackTint;
}
