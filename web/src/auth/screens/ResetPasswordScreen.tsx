import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function ResetPasswordScreen() {
  return <ScreenPlaceholder name="ResetPasswordScreen" />;
}
