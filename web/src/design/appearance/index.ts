export {
  accentOptions,
  accentRgb,
  appearanceRanges,
  defaultAppearance,
  gradientOptions,
  gradientStops,
  safeBackgroundImageUrl,
  sanitizeAppearance,
  type AccentOption,
  type Appearance,
  type BackgroundKind,
  type CardStyle,
  type GradientOption,
  type PlayerStyle,
  type ThemeMode,
} from "./model";
export {
  appearanceAttributes,
  appearanceProperties,
  applyAppearance,
  clearAppearance,
  lightAccentScale,
  lightSchemeQuery,
  resolveThemeMode,
  themedAccentChannels,
} from "./apply";
export { appearanceStorageKey, syncAppearanceWithAccount, useAppearanceStore } from "./store";
