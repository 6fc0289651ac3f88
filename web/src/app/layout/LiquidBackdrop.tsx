import { LiquidBackdropView } from "@/design";
import { useAppearanceStore } from "@/design/appearance";
import { usePlayerStore } from "@/features/player";

/** The window's backdrop as the appearance chooses it, with the playing song's artwork. */
export function LiquidBackdrop() {
  const background = useAppearanceStore((s) => s.value.background);
  const artworkUrl = usePlayerStore((s) => s.nowPlaying?.artworkUrl ?? null);
  return <LiquidBackdropView background={background} artworkUrl={artworkUrl} />;
}
