import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function RegisterScreen() {
  return <ScreenPlaceholder name="RegisterScreen" />;
}
