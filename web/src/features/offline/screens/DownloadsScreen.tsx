import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function DownloadsScreen() {
  return <ScreenPlaceholder name="DownloadsScreen" />;
}
