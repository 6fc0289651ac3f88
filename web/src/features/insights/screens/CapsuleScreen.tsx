import { ScreenPlaceholder } from "@/design";

export function CapsuleScreen() {
  return <ScreenPlaceholder name="CapsuleScreen" />;
}

export function CapsuleTimeListenedScreen() {
  return <ScreenPlaceholder name="CapsuleTimeListenedScreen" />;
}

export function CapsuleArtistsScreen() {
  return <ScreenPlaceholder name="CapsuleArtistsScreen" />;
}

export function CapsuleTracksScreen() {
  return <ScreenPlaceholder name="CapsuleTracksScreen" />;
}
