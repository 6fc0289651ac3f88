import { ScreenPlaceholder } from "@/design";

export function QueueScreen() {
  return <ScreenPlaceholder name="QueueScreen" />;
}
