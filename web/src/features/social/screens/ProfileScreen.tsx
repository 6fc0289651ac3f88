import { ScreenPlaceholder } from "@/design";

export function ProfileScreen() {
  return <ScreenPlaceholder name="ProfileScreen" />;
}
