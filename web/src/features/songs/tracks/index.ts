// Song rows and lists, shared by every screen that lists songs.
export { EntityTrackList, entityContextTypes, matchesTrackQuery } from "./EntityTrackList";
export type { EntityTrackListProps, EntityTrackListVariant } from "./EntityTrackList";
export { ExplicitBadge, TrackLikeButton, TrackListHeader, TrackRow, trackGridClass, trackNumberWidth } from "./TrackRow";
export type { TrackRowContext, TrackRowProps, TrackRowVariant } from "./TrackRow";
export { TrackContextMenu, TrackPlayButton } from "./TrackContextMenu";
export { TrackSortMenu } from "./TrackSortMenu";
export { isTrackSortKey, sortedTrackOrder, trackSortOptions, useSortedTrackOrder, useStoredSort } from "./trackSort";
export type { TrackSortKey } from "./trackSort";
export { addToNewPlaylist, addTrackToNewPlaylist, trackMenuItems } from "./trackMenu";
export type { TrackMenuOptions } from "./trackMenu";
export { VirtualTrackRows, trackRowHeight } from "./VirtualTrackRows";
export { setTrackRowServices, trackRowServices, useTrackDownload } from "./trackServices";
export type { TrackDownloads, TrackDownloadState, TrackRowServices } from "./trackServices";
