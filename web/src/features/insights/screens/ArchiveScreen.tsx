import { ScreenPlaceholder } from "@/design";

export function ArchiveScreen() {
  return <ScreenPlaceholder name="ArchiveScreen" />;
}
