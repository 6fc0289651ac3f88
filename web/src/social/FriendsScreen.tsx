import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function FriendsScreen() {
  return <ScreenPlaceholder name="FriendsScreen" />;
}
