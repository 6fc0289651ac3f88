import type { QueryClient } from "@tanstack/react-query";
import { lazyScreen, preloadScreenModule, type FeatureRoute } from "@/design";

// The browse screens. Screens that share a chunk share its loader, so that loading one of
// them makes the others ready too; chunk files are imported here directly so that each
// stays a separate file of the build. The home screen is the first one drawn after
// sign-in: its chunk is fetched as soon as the session is known (prefetchHomeScreen), beside
// the signed-in application's, and stays out of the sign-in screen's first load.
const homeChunk = () => import("./screens/HomeScreen");
const discoverChunk = () => import("./screens/DiscoverScreen");
const searchChunk = () => import("./screens/SearchScreen");
const albumChunk = () => import("./screens/AlbumScreen");
const artistChunk = () => import("./screens/ArtistScreen");
const trackChunk = () => import("./screens/TrackScreen");
const genreChunk = () => import("./screens/GenreScreen");
const radioChunk = () => import("./screens/RadioScreen");

export const browseRoutes: readonly FeatureRoute[] = [
  { path: "/home", Screen: lazyScreen(homeChunk, "HomeScreen"), access: "signedIn", skeleton: "home" },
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

/** Fetches the home screen's chunk ahead of its first drawing. */
export function preloadHomeScreen(): Promise<void> {
  return preloadScreenModule(homeChunk);
}

/**
 * Fetches the home screen's chunk and starts its reads and the discover shelves', ahead of
 * the first drawing after sign-in. The reads come in by their own chunks, with their contracts.
 */
export function prefetchHomeScreen(queryClient: QueryClient): Promise<unknown> {
  return Promise.all([
    preloadHomeScreen(),
    import("./api/home").then(({ homeQuery }) => queryClient.prefetchQuery(homeQuery)),
    import("./api/discover").then(({ discoverQuery }) => queryClient.prefetchQuery(discoverQuery)),
  ]);
}
