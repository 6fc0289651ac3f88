import { lazyScreen, type FeatureRoute } from "@/design";

const queueChunk = () => import("./screens/QueueScreen");

export const nowPlayingRoutes: readonly FeatureRoute[] = [
  { path: "/queue", Screen: lazyScreen(queueChunk, "QueueScreen"), access: "signedIn", skeleton: "track-list" },
];
