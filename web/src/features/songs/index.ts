// Songs and their playback, shared by every feature that lists songs or plays an album, a
// playlist or an artist: song rows and lists, the song menu, entity playback and headers, and
// the in-app paths of songs and entities. It builds on the player and the toasts alone; what it
// needs of the library, browsing and offline is handed over through its services.
export { EntityTrackList } from "./tracks/EntityTrackList";
export { TrackListHeader, TrackRow, trackNumberWidth } from "./tracks/TrackRow";
export type { TrackRowContext } from "./tracks/TrackRow";
export { TrackContextMenu } from "./tracks/TrackContextMenu";
export { TrackSortMenu } from "./tracks/TrackSortMenu";
export { useSortedTrackOrder, useStoredSort } from "./tracks/trackSort";
export { compactTrackMenuItems, queuedTrackMenuItems, trackMenuItems } from "./tracks/trackMenu";
export { catalogTrackView } from "./tracks/catalogTrackView";
export { copyLink } from "./copyLink";
export { VirtualTrackRows, useScrollArea } from "./tracks/VirtualTrackRows";
export { setTrackRowServices, trackRowServices, useTrackLike } from "./tracks/trackServices";
export type { TrackDownloads, TrackRowServices } from "./tracks/trackServices";
export { canControl, connectPlayer, getPlayer, usePlayer } from "./playback/player";
export type { PlayerControls } from "./playback/player";
export { bareId } from "./playback/resolvers";
export { useEntityPlayback } from "./playback/useEntityPlayback";
export { usePlayTrackById } from "./playback/usePlayTrackById";
export type { CatalogEntityType } from "./playback/usePlayTrackById";
export { player, useCanControlPlayback, useNowPlaying } from "./playback/nowPlaying";
export { EntityHeader } from "./entity/EntityHeader";
export { PlayEntityButton, ShuffleEntityButton } from "./entity/PlayButtons";
export { countOf } from "./entity/counts";
export { entityPath, playlistPath, segmentPath, trackPath } from "./paths";
