import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function LikedScreen() {
  return <ScreenPlaceholder name="LikedScreen" />;
}

export function RecentsScreen() {
  return <ScreenPlaceholder name="RecentsScreen" />;
}
