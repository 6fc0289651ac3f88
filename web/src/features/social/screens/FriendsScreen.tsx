import { ScreenPlaceholder } from "@/design";

export function FriendsScreen() {
  return <ScreenPlaceholder name="FriendsScreen" />;
}
