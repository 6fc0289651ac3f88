import { ScreenPlaceholder } from "@/design";

export function ImportScreen() {
  return <ScreenPlaceholder name="ImportScreen" />;
}
