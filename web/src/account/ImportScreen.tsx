import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function ImportScreen() {
  return <ScreenPlaceholder name="ImportScreen" />;
}
