import { ScreenPlaceholder } from "@/design";

export function OnboardingScreen() {
  return <ScreenPlaceholder name="OnboardingScreen" />;
}
