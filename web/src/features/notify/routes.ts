import type { FeatureRoute } from "@/design";

// Notifications have no screen of their own yet.
export const notifyRoutes: readonly FeatureRoute[] = [];
