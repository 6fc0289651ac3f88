// The appearance reaches the style sheet only through the root element's data attributes and
// seven custom properties; `clearAppearance` removes them so the sheet's own defaults apply.
import { accentRgb, type Appearance, type ThemeMode } from "./model";

export const lightAccentScale = 0.62;

export const appearanceAttributes = ["data-theme", "data-cards", "data-player", "data-background"] as const;

export const appearanceProperties = [
  "--tar-accent",
  "--tar-accent-bright",
  "--tar-accent-on-media",
  "--glass-alpha",
  "--glass-blur",
  "--backdrop-blur",
  "--backdrop-dim",
] as const;

export const lightSchemeQuery = "(prefers-color-scheme: light)";

export function resolveThemeMode(mode: ThemeMode): "light" | "dark" {
  if (mode === "light" || mode === "dark") return mode;
  const matches = typeof window !== "undefined" && typeof window.matchMedia === "function" && window.matchMedia(lightSchemeQuery).matches;
  return matches ? "light" : "dark";
}

/** Accent channels for the theme: darker in light mode so that it keeps its contrast. */
export function themedAccentChannels(accent: string, theme: "light" | "dark"): string {
  const channels = accentRgb(accent);
  if (theme === "dark") return channels;
  return channels
    .split(" ")
    .map((channel) => Math.round(Number(channel) * lightAccentScale))
    .join(" ");
}

const round2 = (value: number) => Math.round(value * 100) / 100;

export function applyAppearance(appearance: Appearance, root: HTMLElement = document.documentElement): void {
  const theme = resolveThemeMode(appearance.mode);
  const channels = themedAccentChannels(appearance.accent, theme);
  root.setAttribute("data-theme", theme);
  root.setAttribute("data-cards", appearance.cardStyle);
  root.setAttribute("data-player", appearance.playerStyle);
  root.setAttribute("data-background", appearance.background);
  root.style.setProperty("--tar-accent", channels);
  root.style.setProperty("--tar-accent-bright", channels);
  // The surfaces over artwork keep the dark palette in either theme, and with it the accent as
  // the dark theme has it: the light theme's darker one is made for a white ground.
  root.style.setProperty("--tar-accent-on-media", themedAccentChannels(appearance.accent, "dark"));
  root.style.setProperty("--glass-alpha", String(round2(0.86 - 0.6 * appearance.glassIntensity)));
  root.style.setProperty("--glass-blur", `${Math.round(6 + 18 * appearance.glassIntensity)}px`);
  root.style.setProperty("--backdrop-blur", `${appearance.backgroundBlur}px`);
  root.style.setProperty("--backdrop-dim", String(appearance.backgroundDim));
}

export function clearAppearance(root: HTMLElement = document.documentElement): void {
  for (const attribute of appearanceAttributes) root.removeAttribute(attribute);
  for (const property of appearanceProperties) root.style.removeProperty(property);
}
