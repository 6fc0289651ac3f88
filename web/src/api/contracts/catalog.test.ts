// @vitest-environment node
import { describe } from "vitest";
import {
  ArtistDetail,
  RadioStation,
  RadioTune,
  RecommendationPrefs,
  SearchResponse,
  SongSources,
  SongsResponse,
} from "./catalog.ts";
import { runSchemaCases, sampleTrack } from "@/testing/schemaCases";

const allFilters = ["popular", "deep_cuts", "new_releases", "pump_up", "chill", "upbeat", "downbeat"];
const tune = { variety: "medium", selection: "blend", filters: ["chill"] };

const prefs = {
  discovery: "blend",
  artistVariety: "medium",
  repetition: "low",
  languages: ["en"],
  genres: ["jazz"],
  artists: [],
  blockedArtists: [],
  allowExplicit: true,
  updatedAt: null,
};

const station = {
  id: "3f2a8c1e-5b4d-4e6f-9a7b-1c2d3e4f5a6b",
  seedType: "artist",
  seedId: "art-1",
  title: "Aurora Vale Radio",
  subtitle: "Based on Aurora Vale",
  artworkUrls: [],
  tune,
  lastPlayedAt: null,
};

const hit = {
  entityType: "track",
  id: "trk-01",
  providerId: "trk-01",
  provider: "tarvello",
  title: "First Light",
  subtitle: "Aurora Vale",
  artworkUrl: null,
  durationMs: 8000,
  isExplicit: false,
  isPlayable: true,
  href: "/track/trk-01",
  dedupeKey: "first light|aurora vale",
  score: 1,
  artists: [{ id: "art-1", name: "Aurora Vale" }],
  albumId: null,
  albumTitle: null,
};

const search = {
  query: "first",
  topResult: hit,
  tracks: [hit],
  artists: [],
  albums: [],
  playlists: [],
  degradedProviders: [],
  cached: false,
};

const artist = {
  id: "art-1",
  name: "Aurora Vale",
  imageUrl: null,
  bio: null,
  monthlyListeners: 1200,
  isVerified: true,
  topTracks: [sampleTrack],
  albums: [],
  similarArtists: [],
};

describe("playback sources", () => {
  const song = { id: "trk-01", downloadUrl: [{ quality: "320kbps", url: "http://127.0.0.1/a.wav" }], name: "First Light" };
  runSchemaCases([
    { name: "a song keeps its extra keys", schema: SongSources, value: song, accepts: true, result: song },
    { name: "a song without sources", schema: SongSources, value: { id: "x" }, accepts: true },
    { name: "a source without a url", schema: SongSources, value: { id: "x", downloadUrl: [{ quality: "96" }] }, accepts: false },
    { name: "a songs answer", schema: SongsResponse, value: { success: true, data: [song] }, accepts: true },
    { name: "a songs answer without success", schema: SongsResponse, value: { data: [] }, accepts: false },
  ]);
});

describe("radio", () => {
  runSchemaCases([
    { name: "seven filters (all of them)", schema: RadioTune, value: { ...tune, filters: allFilters }, accepts: true },
    { name: "eight filters", schema: RadioTune, value: { ...tune, filters: [...allFilters, "chill"] }, accepts: false },
    { name: "an unknown filter", schema: RadioTune, value: { ...tune, filters: ["loud"] }, accepts: false },
    { name: "a station", schema: RadioStation, value: station, accepts: true },
    { name: "a station whose id is no UUID", schema: RadioStation, value: { ...station, id: "station-1" }, accepts: false },
    {
      name: "a station with four artworks",
      schema: RadioStation,
      value: { ...station, artworkUrls: ["a", "b", "c", "d"] },
      accepts: false,
    },
  ]);
});

describe("recommendation preferences", () => {
  runSchemaCases([
    {
      name: "a language with blanks and capitals arrives trimmed and lower-cased",
      schema: RecommendationPrefs,
      value: { ...prefs, languages: [" EN "] },
      accepts: true,
      result: { ...prefs, languages: ["en"] },
    },
    { name: "an offset in updatedAt", schema: RecommendationPrefs, value: { ...prefs, updatedAt: "2026-01-01T10:00:00+02:00" }, accepts: false },
    { name: "fractions in updatedAt", schema: RecommendationPrefs, value: { ...prefs, updatedAt: "2026-01-01T08:00:00.123Z" }, accepts: true },
    { name: "a language of blanks only", schema: RecommendationPrefs, value: { ...prefs, languages: ["   "] }, accepts: false },
    {
      name: "a genre of 40 characters after trimming",
      schema: RecommendationPrefs,
      value: { ...prefs, genres: [` ${"g".repeat(40)} `] },
      accepts: true,
    },
    { name: "a genre of 41 characters", schema: RecommendationPrefs, value: { ...prefs, genres: ["g".repeat(41)] }, accepts: false },
    { name: "thirteen languages", schema: RecommendationPrefs, value: { ...prefs, languages: Array(13).fill("en") }, accepts: false },
  ]);
});

describe("search and catalogue details", () => {
  runSchemaCases([
    { name: "a search answer", schema: SearchResponse, value: search, accepts: true },
    { name: "no top result", schema: SearchResponse, value: { ...search, topResult: null }, accepts: true },
    {
      name: "a hit with an empty title",
      schema: SearchResponse,
      value: { ...search, tracks: [{ ...hit, title: "" }] },
      accepts: false,
    },
    {
      name: "a hit of an unknown kind",
      schema: SearchResponse,
      value: { ...search, tracks: [{ ...hit, entityType: "podcast" }] },
      accepts: false,
    },
    { name: "an artist with only the required fields", schema: ArtistDetail, value: artist, accepts: true },
    { name: "an artist ranked 0", schema: ArtistDetail, value: { ...artist, worldRank: 0 }, accepts: false },
    { name: "an artist with a null rank", schema: ArtistDetail, value: { ...artist, worldRank: null }, accepts: true },
  ]);
});
