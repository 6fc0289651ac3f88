// The query keys of the account: every read of this feature sits under accountKeys.all, so a
// write can mark exactly the reads whose data it changes.
import { meQueryKey } from "@/api";

export const accountKeys = {
  all: ["account"] as const,
  /** The signed-in user, their profile fields and preferences; the start-up cache keeps it and sign-in seeds it. */
  me: () => meQueryKey,
  taste: () => [...accountKeys.all, "taste"] as const,
  notifications: () => [...accountKeys.all, "notifications"] as const,
  security: () => [...accountKeys.all, "security"] as const,
  discord: () => [...accountKeys.all, "discord"] as const,
  importOverview: () => [...accountKeys.all, "import"] as const,
  onboardingOptions: () => [...accountKeys.all, "onboarding", "options"] as const,
};
