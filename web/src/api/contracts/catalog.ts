import { z } from "zod";
import {
  ArtistRef,
  CatalogProvider,
  count,
  dateTime,
  int,
  nonEmpty,
  nullableText,
  PlaybackContextType,
  positiveInt,
  RadioMixFilter,
  RadioSeedType,
  RadioSelection,
  RadioVariety,
  RepeatMode,
  Track,
} from "./shared.ts";

// Playback sources, search, catalogue details, home, discovery, recommendations and radio.

const nullableCount = () => count().nullable();
const dayMs = 86_400_000;

export const SongSource = z.object({ quality: z.string(), url: z.string() });
export type SongSource = z.infer<typeof SongSource>;

/** A song's playback sources; the song's other keys are kept as they come. */
export const SongSources = z.object({ id: z.string(), downloadUrl: z.array(SongSource).optional() }).passthrough();
export type SongSources = z.infer<typeof SongSources>;

export const SongsResponse = z.object({ success: z.boolean(), data: z.array(SongSources) });
export type SongsResponse = z.infer<typeof SongsResponse>;

export const SearchHit = z.object({
  entityType: z.enum(["track", "artist", "album", "playlist"]),
  id: nonEmpty(),
  providerId: nonEmpty(),
  provider: nonEmpty(),
  title: nonEmpty(),
  subtitle: z.string(),
  artworkUrl: nullableText(),
  durationMs: nullableCount(),
  isExplicit: z.boolean(),
  isPlayable: z.boolean(),
  href: z.string(),
  dedupeKey: nonEmpty(),
  score: z.number(),
  artists: z.array(ArtistRef),
  albumId: nullableText(),
  albumTitle: nullableText(),
  encodedTrack: z.string().nullish(),
  isrc: z.string().nullish(),
});
export type SearchHit = z.infer<typeof SearchHit>;

export const SearchResponse = z.object({
  query: z.string(),
  topResult: SearchHit.nullable(),
  tracks: z.array(SearchHit),
  artists: z.array(SearchHit),
  albums: z.array(SearchHit),
  playlists: z.array(SearchHit),
  degradedProviders: z.array(z.string()),
  cached: z.boolean(),
});
export type SearchResponse = z.infer<typeof SearchResponse>;

export const ArtistSummary = z.object({ id: z.string(), name: z.string(), imageUrl: nullableText() });
export type ArtistSummary = z.infer<typeof ArtistSummary>;

export const AlbumSummary = z.object({
  id: z.string(),
  title: z.string(),
  artworkUrl: nullableText(),
  releaseYear: int().nullable(),
  type: z.string(),
});
export type AlbumSummary = z.infer<typeof AlbumSummary>;

export const TrackDetail = z.object({
  track: Track,
  artists: z.array(ArtistSummary),
  album: z
    .object({ id: z.string(), title: z.string(), artworkUrl: nullableText(), releaseYear: int().nullable() })
    .nullable(),
  siblings: z.array(Track),
  downloadUrl: nullableText(),
});
export type TrackDetail = z.infer<typeof TrackDetail>;

export const TrackLyrics = z.object({ lyrics: nullableText(), snippet: nullableText() });
export type TrackLyrics = z.infer<typeof TrackLyrics>;

/**
 * The largest lyrics the page takes. A real song's lyrics are a few kilobytes and at most some
 * hundreds of lines (an hour-long piece with a line every two seconds: 1,800, some 300 kB in a
 * script of three bytes a character); an answer far beyond is refused as no lyrics rather than
 * parsed and drawn whole, which stalls the page for as long as it takes (10 MB: half a minute;
 * at this limit about a second).
 */
export const lyricsMaxBytes = 524_288;
export const lyricsMaxLines = 3_000;

/**
 * The largest answer of the reads a browsing screen draws whole (home, discover, genres,
 * search): a real one is some tens of kilobytes; one past a megabyte is hundreds of shelves or
 * texts no screen can show, refused unread rather than parsed and drawn.
 */
export const browseMaxBytes = 1_048_576;

export const LyricLine = z.object({ timeMs: nullableCount(), text: z.string() });
export type LyricLine = z.infer<typeof LyricLine>;

/** The synced-lyrics answer of the service, before the legacy fetch reshapes it. */
export const SyncedLyrics = z.object({ synced: z.boolean(), lines: z.array(LyricLine) });
export type SyncedLyrics = z.infer<typeof SyncedLyrics>;

export const AlbumDetail = z.object({
  id: z.string(),
  title: z.string(),
  type: z.string(),
  artworkUrl: nullableText(),
  releaseYear: int().nullable(),
  isExplicit: z.boolean(),
  label: nullableText(),
  artists: z.array(ArtistSummary),
  tracks: z.array(Track),
  totalDurationMs: count(),
  similarAlbums: z.array(AlbumSummary),
});
export type AlbumDetail = z.infer<typeof AlbumDetail>;

export const ArtistDetail = z.object({
  id: z.string(),
  name: z.string(),
  imageUrl: nullableText(),
  bio: nullableText(),
  monthlyListeners: count(),
  isVerified: z.boolean(),
  topTracks: z.array(Track),
  albums: z.array(AlbumSummary),
  similarArtists: z.array(ArtistSummary),
  hasMoreTracks: z.boolean().optional(),
  followers: count().optional(),
  worldRank: positiveInt().nullish(),
  headerImageUrl: z.string().nullish(),
  topCities: z
    .array(z.object({ city: z.string(), country: nullableText(), listeners: nullableCount() }))
    .optional(),
  appearsOn: z.array(AlbumSummary).optional(),
  links: z.array(z.object({ name: z.string(), url: z.string() })).optional(),
  concerts: z
    .array(
      z.object({
        title: nullableText(),
        city: nullableText(),
        venue: nullableText(),
        startsAt: z.string(),
        festival: z.boolean(),
      }),
    )
    .optional(),
});
export type ArtistDetail = z.infer<typeof ArtistDetail>;

export const ArtistTracksPage = z.object({ tracks: z.array(Track), nextCursor: nullableCount() });
export type ArtistTracksPage = z.infer<typeof ArtistTracksPage>;

export const MadeForYouItem = z.object({
  id: z.string(),
  title: z.string(),
  subtitle: z.string(),
  artworkUrl: nullableText(),
  href: z.string(),
  first4Artworks: z.array(z.string()).optional(),
});
export type MadeForYouItem = z.infer<typeof MadeForYouItem>;

export const CatalogItem = z.object({
  provider: CatalogProvider,
  providerTrackId: z.string(),
  entityType: z.enum(["track", "album", "playlist"]),
  title: z.string(),
  subtitle: z.string(),
  artistNames: z.array(z.string()),
  albumTitle: nullableText(),
  artworkUrl: nullableText(),
  durationMs: nullableCount(),
  releaseYear: int().nullable(),
  language: nullableText(),
  permaUrl: nullableText(),
  downloadUrl: z.string().nullish(),
});
export type CatalogItem = z.infer<typeof CatalogItem>;

export const CatalogArtist = z.object({
  provider: CatalogProvider,
  providerArtistId: z.string(),
  name: z.string(),
  imageUrl: nullableText(),
  subtitle: z.string(),
});
export type CatalogArtist = z.infer<typeof CatalogArtist>;

export const HomeShelf = z.object({
  eyebrow: z.string().optional(),
  title: z.string(),
  items: z.array(CatalogItem),
  genreSlug: z.string().optional(),
});
export type HomeShelf = z.infer<typeof HomeShelf>;

export const HomeResponse = z.object({
  recentlyPlayed: z.array(Track),
  madeForYou: z.array(MadeForYouItem),
  shelves: z.array(HomeShelf),
  suggested: z.array(Track),
});
export type HomeResponse = z.infer<typeof HomeResponse>;

export const RecentlyPlayedResponse = z.object({ recentlyPlayed: z.array(Track) });
export type RecentlyPlayedResponse = z.infer<typeof RecentlyPlayedResponse>;

export const DiscoverResponse = z.object({
  topArtists: z.array(CatalogArtist),
  trending: z.array(CatalogItem),
  charts: z.array(CatalogItem),
  newReleases: z.array(CatalogItem),
  featuredPlaylists: z.array(CatalogItem),
});
export type DiscoverResponse = z.infer<typeof DiscoverResponse>;

export const Genre = z.object({ slug: z.string(), name: z.string(), artworkUrl: nullableText() });
export type Genre = z.infer<typeof Genre>;

export const GenresResponse = z.object({ genres: z.array(Genre) });
export type GenresResponse = z.infer<typeof GenresResponse>;

const GenreCollection = z.object({
  id: z.string(),
  title: z.string(),
  subtitle: z.string(),
  artworkUrl: nullableText(),
});

export const GenreFeedResponse = z.object({
  genre: Genre,
  playlists: z.array(GenreCollection),
  albums: z.array(GenreCollection),
  artists: z.array(ArtistSummary),
  tracks: z.array(Track),
  page: positiveInt(),
  nextPage: positiveInt().nullable(),
});
export type GenreFeedResponse = z.infer<typeof GenreFeedResponse>;

export const RecommendationsResponse = z.object({
  seeds: z.array(z.string()),
  limit: positiveInt(),
  tracks: z.array(Track),
});
export type RecommendationsResponse = z.infer<typeof RecommendationsResponse>;

const trimmedList = (maxItems: number, maxLength: number) =>
  z.array(z.string().trim().min(1).max(maxLength)).max(maxItems);

export const RecommendationPrefs = z.object({
  discovery: RadioSelection,
  artistVariety: RadioVariety,
  repetition: RadioVariety,
  languages: z.array(z.string().trim().toLowerCase().min(1).max(40)).max(12),
  genres: trimmedList(20, 40),
  artists: trimmedList(30, 120),
  blockedArtists: trimmedList(50, 120),
  allowExplicit: z.boolean(),
  updatedAt: dateTime().nullable(),
});
export type RecommendationPrefs = z.infer<typeof RecommendationPrefs>;

/** Update body: any subset of the preferences except `updatedAt`. */
export const RecommendationPrefsPatch = RecommendationPrefs.omit({ updatedAt: true }).partial();
export type RecommendationPrefsPatch = z.infer<typeof RecommendationPrefsPatch>;

export const RadioTune = z.object({
  variety: RadioVariety,
  selection: RadioSelection,
  filters: z.array(RadioMixFilter).max(7),
});
export type RadioTune = z.infer<typeof RadioTune>;

export const RadioStation = z.object({
  id: z.string().uuid(),
  seedType: RadioSeedType,
  seedId: z.string(),
  title: z.string(),
  subtitle: z.string(),
  artworkUrls: z.array(z.string()).max(3),
  tune: RadioTune,
  lastPlayedAt: nullableText(),
});
export type RadioStation = z.infer<typeof RadioStation>;

export const RadioStationTracks = z.object({ station: RadioStation, tracks: z.array(Track) });
export type RadioStationTracks = z.infer<typeof RadioStationTracks>;

export const RadioStationsResponse = z.object({ stations: z.array(RadioStation) });
export type RadioStationsResponse = z.infer<typeof RadioStationsResponse>;

export const RetunedStation = z.object({ station: RadioStation });
export type RetunedStation = z.infer<typeof RetunedStation>;

export const StationDeleted = z.object({ deleted: z.boolean() });
export type StationDeleted = z.infer<typeof StationDeleted>;

export const StartRadioBody = z.object({
  seedType: RadioSeedType,
  seedId: z.string().trim().min(1).max(300),
  tune: RadioTune.optional(),
});
export type StartRadioBody = z.infer<typeof StartRadioBody>;

/** Body of POST /api/v1/analytics/plays. */
export const PlayLogEntry = z.object({
  trackId: z.string(),
  trackTitle: nullableText(),
  artistNames: nullableText(),
  startedAtMs: positiveInt(),
  msPlayed: z.number().int().min(0).max(dayMs),
  trackDurationMs: z.number().int().min(0).max(dayMs),
  wasSkipped: z.boolean(),
  contextType: PlaybackContextType,
  contextId: nullableText(),
  listenerTimeZone: z.string().min(1).max(64),
  repeatMode: RepeatMode,
  shuffleEnabled: z.boolean(),
  isInitialLog: z.boolean().optional(),
});
export type PlayLogEntry = z.infer<typeof PlayLogEntry>;
