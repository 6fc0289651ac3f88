// @vitest-environment node
import { describe } from "vitest";
import { CapsuleResponse, DnaMonth, PlaylistDnaTrack, StatsQueryResponse, StatsResponse } from "./insights.ts";
import { runSchemaCases } from "@/testing/schemaCases";

const scores = {
  uniqueArtistRatio: 0.4,
  uniqueGenreRatio: 0.3,
  repeatRatio: 0.2,
  completionRatio: 0.9,
  explorationScore: 50,
  nostalgiaScore: 20,
  loyaltyScore: 60,
  diversityIndex: 0.7,
};
const { repeatRatio: _dropped, ...scoresWithoutRepeat } = scores;

const stats = {
  selectedPeriod: "30d",
  comparisonPeriod: null,
  generatedAt: "2026-01-01T00:00:00Z",
  dataThrough: "2026-01-01",
  overview: { totalMsPlayed: 0, plays: 0, uniqueTracks: 0, uniqueArtists: 0 },
  heatmap: [],
  topMusic: { tracks: [], artists: [] },
  timeAnalysis: { mostActiveHour: 20, mostActiveWeekday: 5, hours: Array(24).fill(0) },
  sessions: { count: 0, averageMs: 0, longestMs: 0 },
  listeningStyle: { newArtists: 0, genresExplored: 0, discoveryRate: 0, repeatRate: 0 },
  newDiscoveries: [],
  onRepeat: [],
  comparisons: { msPlayedDelta: 0, playsDelta: 0 },
  tasteEvolution: { risingArtists: [], decliningArtists: [] },
  musicDNA: { primaryArchetype: "explorer", secondaryArchetype: null, scores, evidence: { completionRate: 0.9, skipRate: 0.1 } },
  streak: {
    currentStreakDays: 0,
    longestStreakDays: 0,
    currentStreakStartedOn: null,
    lastActiveLocalDate: null,
    totalActiveDays: 0,
    lifetimeMsPlayed: 0,
  },
};
const statsWithoutRepeat = { ...stats, musicDNA: { ...stats.musicDNA, scores: scoresWithoutRepeat } };

const dnaTrack = {
  id: "trk-01",
  title: "First Light",
  artistNames: ["Aurora Vale"],
  artworkUrl: null,
  durationMs: 8000,
  genres: ["ambient"],
  primaryGenre: "ambient",
  mood: "calm",
  energy: 0.2,
  valence: 0.6,
  popularity: 1,
  listeners: 10,
  plays: 3,
  language: "en",
  releaseYear: 2024,
  isExplicit: false,
  estimated: true,
  similar: [1, 2, 3, 4, 5],
};

const traits = { energy: null, valence: null, popularity: 0.5, exploration: 0.5, diversity: 0.5, repeat: 0.1, completion: 0.9, skipRate: 0.1 };
const dnaMonth = {
  periodKey: "2026-01",
  minutes: 10,
  plays: 3,
  uniqueTracks: 3,
  uniqueArtists: 2,
  genres: [{ slug: "ambient", name: "Ambient", share: 1 }],
  genreCoverage: 1,
  artists: [{ name: "Aurora Vale", share: 1, plays: 3 }],
  newArtists: [],
  traits,
  moods: [{ mood: "calm", share: 1 }],
  hours: [],
  weekdays: [],
  archetype: null,
  computedAt: "2026-02-01T00:00:00Z",
};

describe("statistics", () => {
  runSchemaCases([
    { name: "a full answer", schema: StatsResponse, value: stats, accepts: true },
    { name: "without repeatRatio for the query", schema: StatsQueryResponse, value: statsWithoutRepeat, accepts: true },
    { name: "without repeatRatio for the full shape", schema: StatsResponse, value: statsWithoutRepeat, accepts: false },
    {
      name: "without explorationScore, even for the query",
      schema: StatsQueryResponse,
      value: { ...stats, musicDNA: { ...stats.musicDNA, scores: { ...scores, explorationScore: undefined } } },
      accepts: false,
    },
    {
      name: "an unknown archetype",
      schema: StatsResponse,
      value: { ...stats, musicDNA: { ...stats.musicDNA, primaryArchetype: "wanderer" } },
      accepts: false,
    },
  ]);
});

describe("capsules and taste profile", () => {
  const generating = { status: "generating", periodKey: "2026-01", totalMsPlayed: null, uniqueTrackCount: null, uniqueArtistCount: null, payload: null };
  runSchemaCases([
    { name: "a capsule still generating", schema: CapsuleResponse, value: generating, accepts: true },
    { name: "a capsule of an unknown status", schema: CapsuleResponse, value: { ...generating, status: "failed" }, accepts: false },
    { name: "five similar tracks", schema: PlaylistDnaTrack, value: dnaTrack, accepts: true },
    { name: "six similar tracks", schema: PlaylistDnaTrack, value: { ...dnaTrack, similar: [1, 2, 3, 4, 5, 6] }, accepts: false },
    { name: "a null energy in a playlist track", schema: PlaylistDnaTrack, value: { ...dnaTrack, energy: null }, accepts: false },
    { name: "a null energy in a month's traits", schema: DnaMonth, value: dnaMonth, accepts: true },
    {
      name: "a share of 1.2",
      schema: DnaMonth,
      value: { ...dnaMonth, genres: [{ slug: "ambient", name: "Ambient", share: 1.2 }] },
      accepts: false,
    },
  ]);
});
