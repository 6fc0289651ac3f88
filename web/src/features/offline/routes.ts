import { lazyScreen, type FeatureRoute } from "@/design";

const downloadsChunk = () => import("./screens/DownloadsScreen");

export const offlineRoutes: readonly FeatureRoute[] = [
  { path: "/downloads", Screen: lazyScreen(downloadsChunk, "DownloadsScreen"), access: "signedIn", skeleton: "track-list" },
];
