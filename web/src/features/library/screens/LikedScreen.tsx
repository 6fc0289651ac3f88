import { ScreenPlaceholder } from "@/design";

export function LikedScreen() {
  return <ScreenPlaceholder name="LikedScreen" />;
}

export function RecentsScreen() {
  return <ScreenPlaceholder name="RecentsScreen" />;
}
