import { ScreenPlaceholder } from "@/design";

export function RegisterScreen() {
  return <ScreenPlaceholder name="RegisterScreen" />;
}
