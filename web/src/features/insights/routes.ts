import { lazyScreen, type FeatureRoute } from "@/design";

// The insight screens; each route loads its own chunk.
export const insightsRoutes: readonly FeatureRoute[] = [
  { path: "/stats", Screen: lazyScreen(() => import("./screens/StatsScreen"), "StatsScreen"), access: "signedIn", skeleton: "stats" },
  { path: "/capsule", Screen: lazyScreen(() => import("./screens/CapsuleScreen"), "CapsuleScreen"), access: "signedIn", skeleton: "capsule" },
  {
    path: "/capsule/:periodKey/time-listened",
    Screen: lazyScreen(() => import("./screens/CapsuleTimeListenedScreen"), "CapsuleTimeListenedScreen"),
    access: "signedIn",
    skeleton: "capsule-time-listened",
  },
  {
    path: "/capsule/:periodKey/artists",
    Screen: lazyScreen(() => import("./screens/CapsuleArtistsScreen"), "CapsuleArtistsScreen"),
    access: "signedIn",
    skeleton: "capsule-artists",
  },
  {
    path: "/capsule/:periodKey/tracks",
    Screen: lazyScreen(() => import("./screens/CapsuleTracksScreen"), "CapsuleTracksScreen"),
    access: "signedIn",
    skeleton: "capsule-tracks",
  },
  { path: "/archive", Screen: lazyScreen(() => import("./screens/ArchiveScreen"), "ArchiveScreen"), access: "signedIn", skeleton: "insight" },
  { path: "/dna", Screen: lazyScreen(() => import("./screens/DnaScreen"), "DnaScreen"), access: "signedIn", skeleton: "insight" },
  {
    path: "/time-machine",
    Screen: lazyScreen(() => import("./screens/TimeMachineScreen"), "TimeMachineScreen"),
    access: "signedIn",
    skeleton: "insight",
  },
  {
    path: "/playlist/:id/dna",
    Screen: lazyScreen(() => import("./screens/PlaylistDnaScreen"), "PlaylistDnaScreen"),
    access: "signedIn",
    skeleton: "insight",
  },
];
