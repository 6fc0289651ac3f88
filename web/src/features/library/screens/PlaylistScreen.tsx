import { ScreenPlaceholder } from "@/design";

export function PlaylistScreen() {
  return <ScreenPlaceholder name="PlaylistScreen" />;
}
