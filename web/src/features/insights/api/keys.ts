// The query keys of insights: every read of this feature sits under insightsKeys.all.
import type { StatsPeriod } from "@/api/contracts";

export const insightsKeys = {
  all: ["insights"] as const,
  stats: (period: StatsPeriod) => [...insightsKeys.all, "stats", period] as const,
  capsule: (periodKey: string) => [...insightsKeys.all, "capsule", periodKey] as const,
  capsuleMonths: () => [...insightsKeys.all, "capsule-months"] as const,
};
