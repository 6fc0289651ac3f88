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
export { discoverQuery } from "./api/discover";
export { homeQuery } from "./api/home";
export { loadRecents, type RecentPlay, type RecentsPageView } from "./api/recents";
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
export { EntityCard, albumSaveFailedMessage, toggleAlbumSave } from "./components/EntityCard";
export type { EntityCardKind, EntityCardProps } from "./components/EntityCard";
export { entityPath, namedEntityPath } from "./components/paths";
export { trackMenuItems } from "./menus";
export { playlistDnaAction } from "./radio/discoveryActions";
export { TrackCard, playlistTrackPayload } from "./components/TrackCard";
export { entityPlayMessages, messageFor, playErrorMessages, playbackUnavailableMessage } from "./playback/messages";
export { canControl, connectPlayer, createIdlePlayer, getPlayer, usePlayer } from "./playback/player";
export type { PlaybackContext, PlayerControls, PlayOptions, QueueSource } from "./playback/player";
export { bareId, resolveEntityTracks, resolveTrackById } from "./playback/resolvers";
export type { EntityKind, ResolvedTrack, ResolvedTracks } from "./playback/resolvers";
export { entityContextTypes, isEntityContext, useEntityPlayback } from "./playback/useEntityPlayback";
export { usePlayTrackById } from "./playback/usePlayTrackById";
export type { CatalogEntityType } from "./playback/usePlayTrackById";
export { retuneRadio, startRadio } from "./radio/radio";
export { genreCatalog, genreKey, genreSlug, onboardingGenres } from "./entity/genres";
export { changeArtistFollow, followFailedMessage, isSameArtist } from "./entity/follow";
export { ArtistContextMenu, pinArtistFailedMessage } from "./entity/ArtistContextMenu";
export type { ArtistContextMenuProps } from "./entity/ArtistContextMenu";
export { EntityHeader, type EntityHeaderProps } from "./entity/EntityHeader";
export { PlayEntityButton, ShuffleEntityButton } from "./entity/PlayButtons";
export { FollowArtistButton } from "./entity/FollowArtistButton";
