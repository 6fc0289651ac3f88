import { lazyScreen, type FeatureRoute } from "@/design";
import { HomeScreen } from "./screens/HomeScreen";

// The browse screens. Screens that share a chunk share its loader, so that loading one of
// them makes the others ready too; chunk files are imported here directly so that each
// stays a separate file of the build. The home screen is the first one drawn after
// sign-in, so it is part of the main chunk.
const discoverChunk = () => import("./screens/DiscoverScreen");
const searchChunk = () => import("./screens/SearchScreen");
const albumChunk = () => import("./screens/AlbumScreen");
const artistChunk = () => import("./screens/ArtistScreen");
const trackChunk = () => import("./screens/TrackScreen");
const genreChunk = () => import("./screens/GenreScreen");
const radioChunk = () => import("./screens/RadioScreen");

export const browseRoutes: readonly FeatureRoute[] = [
  { path: "/home", Screen: HomeScreen, access: "signedIn", skeleton: "home" },
  { path: "/discover", Screen: lazyScreen(discoverChunk, "DiscoverScreen"), access: "signedIn", skeleton: "discover" },
  {
    path: "/search",
    Screen: lazyScreen(searchChunk, "SearchScreen"),
    access: "signedIn",
    skeleton: "search",
    prefetchWhenIdle: searchChunk,
  },
  { path: "/album/:id", Screen: lazyScreen(albumChunk, "AlbumScreen"), access: "signedIn", skeleton: "media-square" },
  { path: "/artist/:id", Screen: lazyScreen(artistChunk, "ArtistScreen"), access: "signedIn", skeleton: "media-round" },
  { path: "/track/:id", Screen: lazyScreen(trackChunk, "TrackScreen"), access: "signedIn", skeleton: "media-square" },
  { path: "/genre/:slug", Screen: lazyScreen(genreChunk, "GenreScreen"), access: "signedIn", skeleton: "genre" },
  { path: "/radio", Screen: lazyScreen(radioChunk, "RadioScreen"), access: "signedIn", skeleton: "radio" },
];
