import { z } from "zod";

// Building blocks of every contract: the service's answers are JSON objects whose
// unknown keys are dropped (z.object strips them), whose texts are taken as sent
// unless a field trims or changes case (done before the bounds are checked).

export const int = () => z.number().int();
export const count = () => z.number().int().nonnegative();
export const positiveInt = () => z.number().int().positive();
export const ratio = () => z.number().min(0).max(1);
export const nonEmpty = () => z.string().min(1);
/** ISO 8601 in UTC ending in "Z", fractions of a second allowed, no offset. */
export const dateTime = () => z.string().datetime();
export const nullableText = () => z.string().nullable();

export const PlaybackContextType = z.enum([
  "album",
  "artist",
  "playlist",
  "liked_songs",
  "search",
  "radio",
  "daily_mix",
  "discover_weekly",
  "release_radar",
  "daylist",
  "jam",
  "blend",
  "queue",
  "unknown",
]);
export type PlaybackContextType = z.infer<typeof PlaybackContextType>;

export const ShuffleMode = z.enum(["off", "normal", "smart"]);
export type ShuffleMode = z.infer<typeof ShuffleMode>;

export const RepeatMode = z.enum(["off", "context", "track"]);
export type RepeatMode = z.infer<typeof RepeatMode>;

export const CatalogProvider = z.enum(["tarvello", "jiosaavn"]);
export type CatalogProvider = z.infer<typeof CatalogProvider>;

export const PlaylistVisibility = z.enum(["public", "private", "unlisted", "followers"]);
export type PlaylistVisibility = z.infer<typeof PlaylistVisibility>;

export const CollaboratorRole = z.enum(["owner", "editor", "contributor", "viewer"]);
export type CollaboratorRole = z.infer<typeof CollaboratorRole>;

export const StatsPeriod = z.enum(["7d", "30d", "90d", "1y", "all"]);
export type StatsPeriod = z.infer<typeof StatsPeriod>;

export const JamRole = z.enum(["host", "cohost", "guest"]);
export type JamRole = z.infer<typeof JamRole>;

export const RadioSeedType = z.enum(["track", "artist", "album", "playlist"]);
export type RadioSeedType = z.infer<typeof RadioSeedType>;

export const RadioVariety = z.enum(["low", "medium", "high"]);
export type RadioVariety = z.infer<typeof RadioVariety>;

export const RadioSelection = z.enum(["familiar", "blend", "discover"]);
export type RadioSelection = z.infer<typeof RadioSelection>;

export const RadioMixFilter = z.enum(["popular", "deep_cuts", "new_releases", "pump_up", "chill", "upbeat", "downbeat"]);
export type RadioMixFilter = z.infer<typeof RadioMixFilter>;

export const Mood = z.enum(["energetic", "happy", "calm", "melancholic"]);
export type Mood = z.infer<typeof Mood>;

/** The keys of the smart-folders answer: how the library groups playlists. */
export const SmartFolderDimension = z.enum(["genre", "language", "mood", "artist"]);
export type SmartFolderDimension = z.infer<typeof SmartFolderDimension>;

export const ArtistRef = z.object({ id: z.string(), name: z.string() });
export type ArtistRef = z.infer<typeof ArtistRef>;

/** The track shape of the queue, the offline index, shared sessions and every track list. */
export const Track = z.object({
  id: nonEmpty(),
  title: z.string(),
  artists: z.array(ArtistRef),
  albumId: nullableText(),
  albumTitle: nullableText(),
  artworkUrl: nullableText(),
  durationMs: count(),
  isExplicit: z.boolean(),
  encodedTrack: z.string().nullish(),
  isrc: z.string().nullish(),
});
export type Track = z.infer<typeof Track>;

export const ApiErrorBody = z.object({
  error: z.object({
    code: z.string(),
    message: z.string(),
    retryAfterSeconds: count().optional(),
    details: z.record(z.string(), z.union([z.string(), z.number()])).optional(),
  }),
});
export type ApiErrorBody = z.infer<typeof ApiErrorBody>;

export const OkResponse = z.object({ ok: z.literal(true) });
export type OkResponse = z.infer<typeof OkResponse>;
