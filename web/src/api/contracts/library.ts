import { z } from "zod";
import { bulkArray } from "./bulk.ts";
import { count, int, nullableText, PlaylistVisibility, ratio, SmartFolderDimension, Track } from "./shared.ts";

// Library, likes, follows, folders, recents and playlists.

const dayMs = 86_400_000;
const trackKey = () => z.string().min(1).max(200);
const uuid = () => z.string().uuid();

export const PlaylistAccess = z.object({
  canView: z.boolean(),
  canEdit: z.boolean(),
  canReorder: z.boolean(),
  canManageVisibility: z.boolean(),
  canSave: z.boolean(),
  isOwner: z.boolean(),
  role: z.enum(["owner", "editor", "contributor", "viewer", "none"]),
  visibility: PlaylistVisibility,
  denialReason: nullableText(),
});
export type PlaylistAccess = z.infer<typeof PlaylistAccess>;

export const PlaylistEntry = z.object({
  playlistTrackId: z.string(),
  position: count(),
  addedAt: z.string(),
  track: Track,
  albumTitle: nullableText(),
  albumId: nullableText(),
});
export type PlaylistEntry = z.infer<typeof PlaylistEntry>;

export const PlaylistDetail = z.object({
  id: z.string(),
  publicId: z.string(),
  name: z.string(),
  description: nullableText(),
  artworkUrl: nullableText(),
  visibility: PlaylistVisibility,
  isCollaborative: z.boolean(),
  version: int(),
  trackCount: count(),
  totalDurationMs: count(),
  followerCount: count(),
  ownerHandle: nullableText(),
  ownerDisplayName: nullableText(),
  entries: bulkArray(PlaylistEntry),
  access: PlaylistAccess,
});
export type PlaylistDetail = z.infer<typeof PlaylistDetail>;

export const PlaylistDetailResponse = z.object({
  access: PlaylistAccess,
  isSaved: z.boolean(),
  detail: PlaylistDetail.nullable(),
});
export type PlaylistDetailResponse = z.infer<typeof PlaylistDetailResponse>;

export const LibraryPlaylist = z.object({
  id: z.string(),
  name: z.string(),
  description: nullableText(),
  artworkUrl: nullableText(),
  first4Artworks: z.array(z.string()).optional(),
  trackCount: count(),
  isCollaborative: z.boolean(),
  isOwned: z.boolean(),
  canEdit: z.boolean().optional(),
  isPinned: z.boolean(),
  excludeFromTaste: z.boolean(),
  visibility: PlaylistVisibility,
});
export type LibraryPlaylist = z.infer<typeof LibraryPlaylist>;

export const LibraryFolder = z.object({
  id: z.string(),
  name: z.string(),
  isPinned: z.boolean(),
  playlistIds: z.array(z.string()),
});
export type LibraryFolder = z.infer<typeof LibraryFolder>;

export const LibraryAlbum = z.object({
  id: z.string(),
  title: z.string(),
  artworkUrl: nullableText(),
  savedAt: z.string(),
});
export type LibraryAlbum = z.infer<typeof LibraryAlbum>;

export const LibraryArtist = z.object({
  id: z.string(),
  name: z.string(),
  imageUrl: nullableText(),
  isPinned: z.boolean(),
});
export type LibraryArtist = z.infer<typeof LibraryArtist>;

export const LibraryResponse = z.object({
  playlists: z.array(LibraryPlaylist),
  folders: z.array(LibraryFolder),
  albums: z.array(LibraryAlbum),
  artists: z.array(LibraryArtist),
  likedTracksCount: count(),
  sidebarOrder: z.array(z.string()).nullable(),
});
export type LibraryResponse = z.infer<typeof LibraryResponse>;

export const LikedTracksResponse = z.object({
  entries: bulkArray(z.object({ track: Track, likedAt: z.string() })),
  totalDurationMs: count(),
});
export type LikedTracksResponse = z.infer<typeof LikedTracksResponse>;

export const LikeState = z.object({ isLiked: z.boolean() });
export type LikeState = z.infer<typeof LikeState>;

// Track ids are the service's; a record schema would drop an id such as "__proto__", so the map
// is checked in place and handed on with every own key it came with.
const isPlainRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) && Object.getPrototypeOf(value) === Object.prototype;
export const LikedMapResponse = z.object({
  liked: z.custom<Record<string, boolean>>(
    (value) => isPlainRecord(value) && Object.values(value).every((liked) => typeof liked === "boolean"),
    { message: "Expected a map of track ids to booleans" },
  ),
});
export type LikedMapResponse = z.infer<typeof LikedMapResponse>;

export const FollowState = z.object({ isFollowing: z.boolean() });
export type FollowState = z.infer<typeof FollowState>;

export const ArtistFollowState = z.object({ isFollowing: z.boolean(), isPinned: z.boolean() });
export type ArtistFollowState = z.infer<typeof ArtistFollowState>;

export const AlbumSaveState = z.object({ isSaved: z.boolean() });
export type AlbumSaveState = z.infer<typeof AlbumSaveState>;

export const PlayHistoryItem = z.object({
  eventId: z.string(),
  providerTrackId: z.string(),
  startedAt: z.string(),
  msPlayed: count(),
  contextType: z.string(),
  title: z.string(),
  artistNames: z.array(z.string()),
  artworkUrl: nullableText(),
  durationMs: count().nullable(),
});
export type PlayHistoryItem = z.infer<typeof PlayHistoryItem>;

export const RecentsPage = z.object({ items: z.array(PlayHistoryItem), nextOffset: count().nullable() });
export type RecentsPage = z.infer<typeof RecentsPage>;

export const CreatedFolder = z.object({ id: z.string() });
export type CreatedFolder = z.infer<typeof CreatedFolder>;

export const SmartFolder = z.object({
  key: z.string(),
  label: z.string(),
  dimension: SmartFolderDimension,
  playlistIds: z.array(z.string()),
  artworkUrls: z.array(z.string()),
});
export type SmartFolder = z.infer<typeof SmartFolder>;

export const SmartFoldersResponse = z.object({
  genre: z.array(SmartFolder),
  language: z.array(SmartFolder),
  mood: z.array(SmartFolder),
  artist: z.array(SmartFolder),
  playlistCount: count(),
});
export type SmartFoldersResponse = z.infer<typeof SmartFoldersResponse>;

export const AutoOrganizeResult = z.object({
  folders: z.array(z.object({ id: z.string(), name: z.string(), added: count() })),
});
export type AutoOrganizeResult = z.infer<typeof AutoOrganizeResult>;

// Playlist changes.

export const CreatedPlaylist = z.object({ id: z.string() });
export type CreatedPlaylist = z.infer<typeof CreatedPlaylist>;

export const PlaylistTrackInput = z.object({
  providerTrackId: z.string().min(1).max(200),
  title: z.string().min(1).max(300),
  artistNames: z.string().max(500),
  durationMs: z.number().int().min(0).max(dayMs),
  artworkUrl: nullableText(),
});
export type PlaylistTrackInput = z.infer<typeof PlaylistTrackInput>;

export const PlaylistTracksChanged = z.object({ version: int(), trackCount: count() });
export type PlaylistTracksChanged = z.infer<typeof PlaylistTracksChanged>;

export const PlaylistSaveState = z.object({ isSaved: z.boolean(), followerCount: count() });
export type PlaylistSaveState = z.infer<typeof PlaylistSaveState>;

export const CopiedPlaylist = z.object({ id: z.string(), trackCount: count() });
export type CopiedPlaylist = z.infer<typeof CopiedPlaylist>;

export const PlaylistUpdated = z.object({ version: int().nullable(), visibility: PlaylistVisibility.nullable() });
export type PlaylistUpdated = z.infer<typeof PlaylistUpdated>;

// Playlist health, versions and activity.

export const HealthTrack = z.object({
  playlistTrackId: z.string(),
  providerTrackId: z.string(),
  title: z.string(),
  artistNames: z.string(),
  artworkUrl: nullableText(),
  addedAt: z.string(),
});
export type HealthTrack = z.infer<typeof HealthTrack>;

export const PlaylistFreshness = z.object({
  lastAddedAt: nullableText(),
  daysSinceLastAdd: count().nullable(),
  addedLast30Days: count(),
  playedRecentlyRatio: ratio(),
  label: z.enum(["fresh", "steady", "stale"]),
});
export type PlaylistFreshness = z.infer<typeof PlaylistFreshness>;

export const PlaylistHealth = z.object({
  playlistId: z.string(),
  trackCount: count(),
  score: z.number().int().min(0).max(100),
  duplicates: z.array(z.object({ key: z.string(), tracks: z.array(HealthTrack) })),
  unavailable: z.array(HealthTrack),
  freshness: PlaylistFreshness,
  canFix: z.boolean(),
  checkedAt: z.string(),
});
export type PlaylistHealth = z.infer<typeof PlaylistHealth>;

export const PlaylistFixResult = z.object({ removed: count(), trackCount: count(), version: count() });
export type PlaylistFixResult = z.infer<typeof PlaylistFixResult>;

export const SnapshotReason = z.enum(["manual", "auto", "before_restore", "before_fix"]);
export type SnapshotReason = z.infer<typeof SnapshotReason>;

export const PlaylistSnapshot = z.object({
  id: z.string(),
  reason: SnapshotReason,
  label: nullableText(),
  trackCount: count(),
  totalDurationMs: count(),
  createdAt: z.string(),
  createdByName: nullableText(),
  addedSince: count(),
  removedSince: count(),
});
export type PlaylistSnapshot = z.infer<typeof PlaylistSnapshot>;

export const PlaylistSnapshotsResponse = z.object({ snapshots: z.array(PlaylistSnapshot), canRestore: z.boolean() });
export type PlaylistSnapshotsResponse = z.infer<typeof PlaylistSnapshotsResponse>;

export const SnapshotRestored = z.object({ trackCount: count(), version: count() });
export type SnapshotRestored = z.infer<typeof SnapshotRestored>;

export const PlaylistActivityEntry = z.object({
  id: z.string(),
  operation: z.string(),
  actorName: nullableText(),
  actorHandle: nullableText(),
  actorAvatarUrl: nullableText(),
  trackTitle: nullableText(),
  trackArtistNames: nullableText(),
  detail: nullableText(),
  trackCountAfter: count(),
  createdAt: z.string(),
});
export type PlaylistActivityEntry = z.infer<typeof PlaylistActivityEntry>;

export const PlaylistActivityPage = z.object({ entries: z.array(PlaylistActivityEntry), nextCursor: nullableText() });
export type PlaylistActivityPage = z.infer<typeof PlaylistActivityPage>;

// Request bodies the service declares.

export const ToggleLikeBody = z.object({ trackId: trackKey() });
export const LikedMapBody = z.object({ trackIds: z.array(trackKey()).max(200) });
export const ToggleArtistFollowBody = z.object({
  artistId: trackKey(),
  artistName: z.string().min(1).max(200),
  imageUrl: nullableText(),
  isFollowing: z.boolean(),
});
export const SetPinBody = z.object({ isPinned: z.boolean() });
export const ToggleAlbumSaveBody = z.object({
  albumId: trackKey(),
  albumTitle: z.string().min(1).max(300),
  artworkUrl: nullableText(),
  isSaved: z.boolean(),
});
export const CreateFolderBody = z.object({ name: z.string().trim().min(1).max(80) });
export const UpdateFolderBody = z
  .object({ name: z.string().trim().min(1).max(80).optional(), isPinned: z.boolean().optional() })
  .refine((b) => b.name !== undefined || b.isPinned !== undefined, { message: "no_fields" });
export const FolderPlaylistBody = z.object({ playlistId: uuid() });
export const SidebarOrderBody = z.object({ order: z.array(z.string().min(1).max(200)).max(500) });
export const AutoOrganizeBody = z.object({
  dimension: SmartFolderDimension,
  keys: z.array(z.string().max(80)).max(50).optional(),
});
export const CreatePlaylistBody = z.object({ name: z.string().trim().min(1).max(120) });
export const UpdatePlaylistBody = z
  .object({
    name: z.string().trim().min(1).max(120).optional(),
    description: z.string().trim().max(500).nullable().optional(),
    visibility: PlaylistVisibility.optional(),
    isPinned: z.boolean().optional(),
    excludeFromTaste: z.boolean().optional(),
    isCollaborative: z.boolean().optional(),
  })
  .refine((b) => Object.values(b).some((v) => v !== undefined), { message: "no_fields" });
export const AddPlaylistTrackBody = z.object({ track: PlaylistTrackInput });
export const RemovePlaylistTrackBody = z.object({ playlistTrackId: trackKey() });
export const FixPlaylistHealthBody = z.object({ removeDuplicates: z.boolean(), removeUnavailable: z.boolean() });
export const SavePlaylistSnapshotBody = z.object({ label: z.string().trim().max(60).nullable() });
