import { LiquidBackdropView } from "@/design";
import { gradientStops, safeBackgroundImageUrl, useAppearanceStore } from "@/design/appearance";
import { usePlayerStore } from "@/features/player";

/** The window's backdrop as the appearance chooses it, with the playing song's artwork. */
export function LiquidBackdrop() {
  const appearance = useAppearanceStore((s) => s.value);
  const artworkUrl = usePlayerStore((s) => s.nowPlaying?.artworkUrl ?? null);
  return (
    <LiquidBackdropView
      background={appearance.background}
      gradientStops={gradientStops(appearance.gradientId)}
      backgroundImageUrl={safeBackgroundImageUrl(appearance.backgroundImageUrl)}
      artworkUrl={artworkUrl}
    />
  );
}
