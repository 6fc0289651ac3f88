import { ScreenPlaceholder } from "@/design";

export function ResetPasswordScreen() {
  return <ScreenPlaceholder name="ResetPasswordScreen" />;
}
