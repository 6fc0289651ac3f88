import { onboardingPath } from "@/config/routes";
import { lazyScreen, type FeatureRoute } from "@/design";

const importChunk = () => import("./screens/ImportScreen");
const accountChunk = () => import("./screens/AccountScreen");
const onboardingChunk = () => import("./screens/OnboardingScreen");

export const accountRoutes: readonly FeatureRoute[] = [
  { path: "/import", Screen: lazyScreen(importChunk, "ImportScreen"), access: "signedIn", skeleton: "import" },
  { path: "/account", Screen: lazyScreen(accountChunk, "AccountScreen"), access: "signedIn", skeleton: "account" },
  { path: onboardingPath, Screen: lazyScreen(onboardingChunk, "OnboardingScreen"), access: "onboarding", skeleton: "onboarding" },
];
