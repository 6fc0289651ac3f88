import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function AccountScreen() {
  return <ScreenPlaceholder name="AccountScreen" />;
}
