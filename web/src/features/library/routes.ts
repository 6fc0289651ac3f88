import { lazyScreen, type FeatureRoute } from "@/design";

// The library screens; screens that share a chunk share its loader.
const libraryChunk = () => import("./screens/LibraryScreen");
const likedChunk = () => import("./screens/LikedScreen");
const playlistChunk = () => import("./screens/PlaylistScreen");

export const libraryRoutes: readonly FeatureRoute[] = [
  {
    path: "/library",
    Screen: lazyScreen(libraryChunk, "LibraryScreen"),
    access: "signedIn",
    skeleton: "library",
    prefetchWhenIdle: libraryChunk,
  },
  { path: "/folder/:id", Screen: lazyScreen(libraryChunk, "FolderScreen"), access: "signedIn", skeleton: "folder" },
  { path: "/liked", Screen: lazyScreen(likedChunk, "LikedScreen"), access: "signedIn", skeleton: "media-square" },
  { path: "/recents", Screen: lazyScreen(likedChunk, "RecentsScreen"), access: "signedIn", skeleton: "track-list" },
  { path: "/playlist/:id", Screen: lazyScreen(playlistChunk, "PlaylistScreen"), access: "signedIn", skeleton: "media-square" },
];
