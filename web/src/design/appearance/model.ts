// The user's appearance: its fields, defaults, allowed values and the rules that turn any
// stored or received value into a valid one.

export type ThemeMode = "dark" | "light" | "system";
export type BackgroundKind = "artwork" | "gradient" | "solid" | "image";
export type CardStyle = "glass" | "solid" | "outline";
export type PlayerStyle = "floating" | "docked";

export interface Appearance {
  mode: ThemeMode;
  /** An accent id or a lower-case "#rrggbb" colour. */
  accent: string;
  background: BackgroundKind;
  gradientId: string;
  backgroundImageUrl: string | null;
  /** px */
  backgroundBlur: number;
  /** fraction */
  backgroundDim: number;
  /** fraction */
  glassIntensity: number;
  cardStyle: CardStyle;
  playerStyle: PlayerStyle;
}

export const defaultAppearance: Appearance = Object.freeze({
  mode: "dark",
  accent: "green",
  background: "artwork",
  gradientId: "aurora",
  backgroundImageUrl: null,
  backgroundBlur: 40,
  backgroundDim: 0.45,
  glassIntensity: 0.6,
  cardStyle: "glass",
  playerStyle: "floating",
});

export const appearanceRanges = Object.freeze({
  backgroundBlur: { min: 0, max: 80 },
  backgroundDim: { min: 0, max: 0.9 },
  glassIntensity: { min: 0, max: 1 },
});

export interface AccentOption {
  id: string;
  name: string;
  /** Decimal red, green and blue separated by single spaces. */
  channels: string;
  hex: string;
}

export const accentOptions: readonly AccentOption[] = [
  { id: "green", name: "Green", channels: "30 215 96", hex: "#1ed760" },
  { id: "violet", name: "Violet", channels: "167 139 250", hex: "#a78bfa" },
  { id: "blue", name: "Blue", channels: "96 165 250", hex: "#60a5fa" },
  { id: "teal", name: "Teal", channels: "45 212 191", hex: "#2dd4bf" },
  { id: "pink", name: "Pink", channels: "244 114 182", hex: "#f472b6" },
  { id: "orange", name: "Orange", channels: "251 146 60", hex: "#fb923c" },
  { id: "red", name: "Red", channels: "248 113 113", hex: "#f87171" },
  { id: "gold", name: "Gold", channels: "250 204 21", hex: "#facc15" },
];

export interface GradientOption {
  id: string;
  name: string;
  stops: readonly [string, string, string, string];
}

export const gradientOptions: readonly GradientOption[] = [
  { id: "aurora", name: "Aurora", stops: ["#07130f", "#0f3b2e", "#1d6b52", "#2f2a6b"] },
  { id: "midnight", name: "Midnight", stops: ["#05060c", "#11183a", "#25306b", "#0b0d1a"] },
  { id: "sunset", name: "Sunset", stops: ["#150806", "#4a1626", "#a43d3a", "#f0904a"] },
  { id: "ocean", name: "Ocean", stops: ["#020c14", "#06324a", "#0b6b8a", "#4cc3d9"] },
  { id: "ember", name: "Ember", stops: ["#0d0604", "#3d1308", "#8a2c0b", "#d4661a"] },
  { id: "orchid", name: "Orchid", stops: ["#0c0612", "#2f1043", "#6d2a8a", "#c06ad8"] },
  { id: "mono", name: "Graphite", stops: ["#050505", "#141416", "#2a2a2e", "#46464c"] },
];

const hexColour = /^#[0-9a-f]{6}$/i;
export const maxBackgroundImageUrlLength = 2048;

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function rangedNumber(value: unknown, range: { min: number; max: number }, fallback: number): number {
  const number = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(number)) return fallback;
  const rounded = Math.round(number * 100) / 100;
  return Math.min(range.max, Math.max(range.min, rounded));
}

function sanitizeAccent(value: unknown): string {
  if (typeof value !== "string") return defaultAppearance.accent;
  if (accentOptions.some((option) => option.id === value)) return value;
  if (hexColour.test(value)) return value.toLowerCase();
  return defaultAppearance.accent;
}

/**
 * An HTTPS URL, or plain HTTP on this computer, without credentials, in its normalised form;
 * anything else is null.
 */
export function safeBackgroundImageUrl(value: unknown): string | null {
  if (typeof value !== "string" || value.length > maxBackgroundImageUrlLength) return null;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  if (url.username !== "" || url.password !== "") return null;
  const local = url.hostname === "localhost" || url.hostname === "127.0.0.1";
  if (url.protocol !== "https:" && !(url.protocol === "http:" && local)) return null;
  return url.href;
}

export function sanitizeAppearance(value: unknown): Appearance {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { ...defaultAppearance };
  const v = value as Record<string, unknown>;
  const backgroundImageUrl = safeBackgroundImageUrl(v.backgroundImageUrl);
  let background = oneOf<BackgroundKind>(v.background, ["artwork", "gradient", "solid", "image"], defaultAppearance.background);
  if (background === "image" && backgroundImageUrl === null) background = "artwork";
  return {
    mode: oneOf<ThemeMode>(v.mode, ["dark", "light", "system"], defaultAppearance.mode),
    accent: sanitizeAccent(v.accent),
    background,
    gradientId: oneOf(v.gradientId, gradientOptions.map((g) => g.id), defaultAppearance.gradientId),
    backgroundImageUrl,
    backgroundBlur: rangedNumber(v.backgroundBlur, appearanceRanges.backgroundBlur, defaultAppearance.backgroundBlur),
    backgroundDim: rangedNumber(v.backgroundDim, appearanceRanges.backgroundDim, defaultAppearance.backgroundDim),
    glassIntensity: rangedNumber(v.glassIntensity, appearanceRanges.glassIntensity, defaultAppearance.glassIntensity),
    cardStyle: oneOf<CardStyle>(v.cardStyle, ["glass", "solid", "outline"], defaultAppearance.cardStyle),
    playerStyle: oneOf<PlayerStyle>(v.playerStyle, ["floating", "docked"], defaultAppearance.playerStyle),
  };
}

/** An accent's channels ("r g b"): a preset's own, a colour's bytes, else green's. */
export function accentRgb(accent: unknown): string {
  const preset = accentOptions.find((option) => option.id === accent);
  if (preset) return preset.channels;
  if (typeof accent === "string" && hexColour.test(accent)) {
    const bytes = [1, 3, 5].map((at) => parseInt(accent.slice(at, at + 2), 16));
    return bytes.join(" ");
  }
  return accentOptions[0].channels;
}

/** The four stops of a gradient, aurora's for an unknown id. */
export function gradientStops(gradientId: unknown): readonly [string, string, string, string] {
  return (gradientOptions.find((option) => option.id === gradientId) ?? gradientOptions[0]).stops;
}
