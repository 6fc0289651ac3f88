import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function PlaylistScreen() {
  return <ScreenPlaceholder name="PlaylistScreen" />;
}
