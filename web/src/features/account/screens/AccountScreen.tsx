import { ScreenPlaceholder } from "@/design";

export function AccountScreen() {
  return <ScreenPlaceholder name="AccountScreen" />;
}
