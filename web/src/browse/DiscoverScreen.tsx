import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function DiscoverScreen() {
  return <ScreenPlaceholder name="DiscoverScreen" />;
}
