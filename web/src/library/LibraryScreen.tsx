import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function LibraryScreen() {
  return <ScreenPlaceholder name="LibraryScreen" />;
}

export function FolderScreen() {
  return <ScreenPlaceholder name="FolderScreen" />;
}
