import { ScreenPlaceholder } from "@/design";

export function LibraryScreen() {
  return <ScreenPlaceholder name="LibraryScreen" />;
}

export function FolderScreen() {
  return <ScreenPlaceholder name="FolderScreen" />;
}
