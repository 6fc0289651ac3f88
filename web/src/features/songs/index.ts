// Songs and their playback, shared by every feature that lists songs or plays an album, a
// playlist or an artist: song rows and lists, the song menu, entity playback and headers, and
// the in-app paths of songs and entities. It builds on the player alone; what it needs of the
// library, browsing and offline is handed over through its services.
export { EntityTrackList, matchesTrackQuery } from "./tracks/EntityTrackList";
export type { EntityTrackListProps, EntityTrackListVariant } from "./tracks/EntityTrackList";
export { ExplicitBadge, TrackLikeButton, TrackListHeader, TrackRow, trackGridClass, trackNumberWidth } from "./tracks/TrackRow";
export type { TrackRowContext, TrackRowProps, TrackRowVariant } from "./tracks/TrackRow";
export { TrackContextMenu, TrackPlayButton } from "./tracks/TrackContextMenu";
export { TrackSortMenu } from "./tracks/TrackSortMenu";
export { isTrackSortKey, sortedTrackOrder, trackSortOptions, useSortedTrackOrder, useStoredSort } from "./tracks/trackSort";
export type { TrackSortKey } from "./tracks/trackSort";
export { compactTrackMenuItems, queuedTrackMenuItems, trackMenuItems } from "./tracks/trackMenu";
export { catalogTrackView } from "./tracks/catalogTrackView";
export { copyLink, linkCopiedMessage, linkNotCopiedMessage } from "./copyLink";
export type { TrackMenuOptions } from "./tracks/trackMenu";
export { VirtualTrackRows, trackRowHeight, useScrollArea } from "./tracks/VirtualTrackRows";
export { setTrackRowServices, trackRowServices, useTrackDownload, useTrackLike } from "./tracks/trackServices";
export type { TrackDownloads, TrackDownloadState, TrackLikeView, TrackRowServices } from "./tracks/trackServices";
export { entityPlayMessages, messageFor, playErrorMessages, playbackUnavailableMessage } from "./playback/messages";
export { canControl, connectPlayer, createIdlePlayer, getPlayer, usePlayer } from "./playback/player";
export type { PlaybackContext, PlayerControls, PlayOptions, QueueSource } from "./playback/player";
export { bareId, resolveEntityTracks, resolveTrackById } from "./playback/resolvers";
export type { EntityKind, ResolvedTrack, ResolvedTracks } from "./playback/resolvers";
export { isEntityContext, useEntityPlayback } from "./playback/useEntityPlayback";
export { usePlayTrackById } from "./playback/usePlayTrackById";
export type { CatalogEntityType } from "./playback/usePlayTrackById";
export { player, useCanControlPlayback, useNowPlaying } from "./playback/nowPlaying";
export { EntityHeader, type EntityHeaderProps } from "./entity/EntityHeader";
export { darkenedHex, tintFromPixels, tintOfImage } from "./entity/headerTint";
export { PlayEntityButton, ShuffleEntityButton } from "./entity/PlayButtons";
export { countOf } from "./entity/counts";
export { albumPath, artistPath, entityPath, playlistPath, segmentPath, trackPath } from "./paths";
