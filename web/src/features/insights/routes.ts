import { lazyScreen, type FeatureRoute } from "@/design";

// The insight screens; screens that share a chunk share its loader.
const statsChunk = () => import("./screens/StatsScreen");
const capsuleChunk = () => import("./screens/CapsuleScreen");
const archiveChunk = () => import("./screens/ArchiveScreen");
const dnaChunk = () => import("./screens/DnaScreen");

export const insightsRoutes: readonly FeatureRoute[] = [
  { path: "/stats", Screen: lazyScreen(statsChunk, "StatsScreen"), access: "signedIn", skeleton: "stats" },
  { path: "/capsule", Screen: lazyScreen(capsuleChunk, "CapsuleScreen"), access: "signedIn", skeleton: "capsule" },
  {
    path: "/capsule/:periodKey/time-listened",
    Screen: lazyScreen(capsuleChunk, "CapsuleTimeListenedScreen"),
    access: "signedIn",
    skeleton: "capsule-time-listened",
  },
  {
    path: "/capsule/:periodKey/artists",
    Screen: lazyScreen(capsuleChunk, "CapsuleArtistsScreen"),
    access: "signedIn",
    skeleton: "capsule-artists",
  },
  {
    path: "/capsule/:periodKey/tracks",
    Screen: lazyScreen(capsuleChunk, "CapsuleTracksScreen"),
    access: "signedIn",
    skeleton: "capsule-tracks",
  },
  { path: "/archive", Screen: lazyScreen(archiveChunk, "ArchiveScreen"), access: "signedIn", skeleton: "insight" },
  { path: "/dna", Screen: lazyScreen(dnaChunk, "DnaScreen"), access: "signedIn", skeleton: "insight" },
  { path: "/time-machine", Screen: lazyScreen(dnaChunk, "TimeMachineScreen"), access: "signedIn", skeleton: "insight" },
  { path: "/playlist/:id/dna", Screen: lazyScreen(dnaChunk, "PlaylistDnaScreen"), access: "signedIn", skeleton: "insight" },
];
