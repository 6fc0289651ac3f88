import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function ArchiveScreen() {
  return <ScreenPlaceholder name="ArchiveScreen" />;
}
