import { ScreenPlaceholder } from "@/design";

export function DownloadsScreen() {
  return <ScreenPlaceholder name="DownloadsScreen" />;
}
