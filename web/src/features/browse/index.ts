// What other parts of the page may use of browsing.
export { browseRoutes } from "./routes";
export { HomeScreen } from "./screens/HomeScreen";
export { SearchBox } from "./components/SearchBox";
export { RecentlyPlayedGrid } from "./components/RecentlyPlayedGrid";
export { RecentlyPlayedSection } from "./components/RecentlyPlayedSection";
export { Shelf } from "./components/Shelf";
export { EntityShelf } from "./components/EntityShelf";
export { TrackShelf } from "./components/TrackShelf";
export { CatalogCard, CatalogShelf } from "./components/CatalogShelf";
export { OffscreenSection } from "./components/OffscreenSection";
export { Greeting } from "./components/Greeting";
export {
  emptySearchResults,
  normaliseQuery,
  peekSearchCache,
  requestSearch,
  SearchRequestError,
} from "./api/search";
export { searchHistoryStore } from "./searchHistoryStore";
export { quickSearchEntries, type QuickSearchEntry } from "./quickSearch";
export { useSearch, type SearchStatus, type UseSearchResult } from "./hooks/useSearch";
export { playlistDnaAction } from "./radio/discoveryActions";
export { TrackCard, playlistTrackPayload } from "./components/TrackCard";
export { retuneRadio, startRadio } from "./radio/radio";
export { genreCatalog, genreKey, genreSlug, onboardingGenres } from "./entity/genres";
export { FollowArtistButton } from "./entity/FollowArtistButton";
