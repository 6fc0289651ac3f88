import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function QueueScreen() {
  return <ScreenPlaceholder name="QueueScreen" />;
}
