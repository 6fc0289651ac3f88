import { ScreenPlaceholder } from "@/design";

export function HomeScreen() {
  return <ScreenPlaceholder name="HomeScreen" />;
}
