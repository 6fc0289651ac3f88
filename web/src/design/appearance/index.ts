// Stand-in for the appearance settings until they arrive: the store's hydration and the
// root attributes, with the names and signatures the layout uses. Replaced whole by the
// appearance module.
import { create } from "zustand";

export type ThemeMode = "dark" | "light" | "system";

export interface Appearance {
  mode: ThemeMode;
  background: "artwork" | "gradient" | "solid" | "image";
}

export const defaultAppearance: Appearance = Object.freeze({ mode: "dark", background: "artwork" });
export const lightSchemeQuery = "(prefers-color-scheme: light)";

interface AppearanceState {
  value: Appearance;
  hydrated: boolean;
  hydrate(serverRecord: unknown): void;
  retrySave(): void;
}

export const useAppearanceStore = create<AppearanceState>()((set) => ({
  value: defaultAppearance,
  hydrated: false,
  hydrate: () => set({ hydrated: true }),
  retrySave: () => undefined,
}));

export async function syncAppearanceWithAccount(): Promise<void> {
  useAppearanceStore.getState().hydrate(null);
}

function resolveThemeMode(mode: ThemeMode): "light" | "dark" {
  if (mode !== "system") return mode;
  return typeof window.matchMedia === "function" && window.matchMedia(lightSchemeQuery).matches ? "light" : "dark";
}

export function applyAppearance(appearance: Appearance, root: HTMLElement = document.documentElement): void {
  root.setAttribute("data-theme", resolveThemeMode(appearance.mode));
  root.setAttribute("data-background", appearance.background);
}

export function clearAppearance(root: HTMLElement = document.documentElement): void {
  root.removeAttribute("data-theme");
  root.removeAttribute("data-background");
}
