import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function StatsScreen() {
  return <ScreenPlaceholder name="StatsScreen" />;
}
