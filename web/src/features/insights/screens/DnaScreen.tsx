import { ScreenPlaceholder } from "@/design";

export function DnaScreen() {
  return <ScreenPlaceholder name="DnaScreen" />;
}

export function TimeMachineScreen() {
  return <ScreenPlaceholder name="TimeMachineScreen" />;
}

export function PlaylistDnaScreen() {
  return <ScreenPlaceholder name="PlaylistDnaScreen" />;
}
