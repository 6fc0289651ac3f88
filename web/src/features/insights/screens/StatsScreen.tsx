import { ScreenPlaceholder } from "@/design";

export function StatsScreen() {
  return <ScreenPlaceholder name="StatsScreen" />;
}
