import { ScreenPlaceholder } from "@/design";

export function DiscoverScreen() {
  return <ScreenPlaceholder name="DiscoverScreen" />;
}
