// What other parts of the page may use of browsing.
export { browseRoutes, prefetchHomeScreen, preloadHomeScreen } from "./routes";
export { SearchBox } from "./components/SearchBox";
export { emptySearchResults } from "./api/search";
export { discoverQuery } from "./api/discover";
export { homeQuery } from "./api/home";
export { playlistDnaAction } from "./radio/discoveryActions";
export { TrackCard } from "./components/TrackCard";
export { startRadio } from "./radio/radio";
export { FollowArtistButton } from "./entity/FollowArtistButton";
