import { z } from "zod";
import { count, int, Mood, nullableText, ratio, StatsPeriod } from "./shared.ts";

// Dates of the listening history are formatted by the screens, and formatting an invalid date
// throws; so they are checked here, as they arrive. An entry of a list with a bad date is
// dropped, a bad date that only describes something becomes null (shown as unknown), and a
// bad date the answer is about fails the answer as a whole.

const calendarDatePattern = /^(\d{4})-(\d{2})-(\d{2})$/;
const monthKeyText = /^\d{4}-(0[1-9]|1[0-2])$/;

/** True for a real calendar date ("2026-02-30" is not one). */
export function isCalendarDate(text: string): boolean {
  const match = calendarDatePattern.exec(text);
  if (!match) return false;
  const [, y, m, d] = match.map(Number);
  const date = new Date(Date.UTC(y, m - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
}

const isMonthKey = (text: string) => monthKeyText.test(text);
const isInstant = (text: string) => !Number.isNaN(Date.parse(text));

const calendarDate = () => z.string().refine(isCalendarDate, "Expected a calendar date");
const calendarDateOrNull = () => z.string().nullable().transform((text) => (text !== null && isCalendarDate(text) ? text : null));
const instantOrNull = () => z.string().transform((text) => (isInstant(text) ? text : null));
const monthKeyOrNull = () => z.string().nullable().transform((text) => (text !== null && isMonthKey(text) ? text : null));

/** A list whose entries with a bad date are left out. */
const datedList = <T extends z.ZodTypeAny>(entry: T, valid: (item: z.output<T>) => boolean) =>
  z.array(entry).transform((items) => items.filter(valid));

// Listening statistics, monthly capsules, archive, taste-profile evolution, time machine, playlist analysis.

export const ListenerPersona = z.enum([
  "explorer",
  "nostalgic",
  "loyalist",
  "trendsetter",
  "eclectic",
  "specialist",
  "night_owl",
  "early_bird",
  "replayer",
  "completionist",
]);
export type ListenerPersona = z.infer<typeof ListenerPersona>;

export const MusicDnaScores = z.object({
  uniqueArtistRatio: z.number(),
  uniqueGenreRatio: z.number(),
  repeatRatio: z.number(),
  completionRatio: z.number(),
  explorationScore: z.number(),
  nostalgiaScore: z.number(),
  loyaltyScore: z.number(),
  diversityIndex: z.number(),
});
export type MusicDnaScores = z.infer<typeof MusicDnaScores>;

export const StatsTrack = z.object({
  providerTrackId: z.string(),
  title: z.string(),
  artistNames: z.array(z.string()),
  albumTitle: nullableText(),
  artworkUrl: nullableText(),
  durationMs: count().nullable(),
  playCount: count(),
  replayCount: count().nullable(),
});
export type StatsTrack = z.infer<typeof StatsTrack>;

export const StatsArtist = z.object({
  providerArtistId: nullableText(),
  name: z.string(),
  imageUrl: nullableText(),
  msPlayed: count().nullable(),
  shiftPercent: z.number().nullable(),
  isNew: z.boolean(),
});
export type StatsArtist = z.infer<typeof StatsArtist>;

const statsFields = {
  selectedPeriod: StatsPeriod,
  comparisonPeriod: StatsPeriod.nullable(),
  generatedAt: z.string(),
  dataThrough: z.string(),
  overview: z.object({ totalMsPlayed: count(), plays: count(), uniqueTracks: count(), uniqueArtists: count() }),
  heatmap: z.array(z.object({ date: z.string(), msPlayed: count(), plays: count() })),
  topMusic: z.object({ tracks: z.array(StatsTrack), artists: z.array(StatsArtist) }),
  timeAnalysis: z.object({ mostActiveHour: int(), mostActiveWeekday: int(), hours: z.array(count()) }),
  sessions: z.object({ count: count(), averageMs: z.number().nonnegative(), longestMs: z.number().nonnegative() }),
  listeningStyle: z.object({
    newArtists: count(),
    genresExplored: count(),
    discoveryRate: z.number(),
    repeatRate: z.number(),
  }),
  newDiscoveries: z.array(StatsArtist),
  onRepeat: z.array(StatsTrack),
  comparisons: z.object({ msPlayedDelta: z.number(), playsDelta: z.number() }),
  tasteEvolution: z.object({ risingArtists: z.array(StatsArtist), decliningArtists: z.array(StatsArtist) }),
  streak: z.object({
    currentStreakDays: count(),
    longestStreakDays: count(),
    currentStreakStartedOn: nullableText(),
    lastActiveLocalDate: nullableText(),
    totalActiveDays: count(),
    lifetimeMsPlayed: count(),
  }),
};

const musicDna = <T extends z.ZodTypeAny>(scores: T) =>
  z.object({
    primaryArchetype: ListenerPersona,
    secondaryArchetype: ListenerPersona.nullable(),
    scores,
    evidence: z.object({ completionRate: z.number(), skipRate: z.number() }),
  });

export const StatsResponse = z.object({ ...statsFields, musicDNA: musicDna(MusicDnaScores) });
export type StatsResponse = z.infer<typeof StatsResponse>;

/** The statistics query's check: four of the DNA ratios may be missing. */
export const StatsQueryResponse = z.object({
  ...statsFields,
  musicDNA: musicDna(
    MusicDnaScores.partial({
      uniqueArtistRatio: true,
      uniqueGenreRatio: true,
      repeatRatio: true,
      completionRatio: true,
    }),
  ),
});
export type StatsQueryResponse = z.infer<typeof StatsQueryResponse>;

export const CapsuleTrack = z.object({
  providerTrackId: z.string(),
  title: z.string(),
  artistNames: z.array(z.string()),
  artworkUrl: nullableText(),
  playCount: count(),
  msPlayed: count(),
});
export type CapsuleTrack = z.infer<typeof CapsuleTrack>;

export const CapsuleArtist = z.object({
  providerArtistId: nullableText(),
  name: z.string(),
  imageUrl: nullableText(),
  msPlayed: count(),
});
export type CapsuleArtist = z.infer<typeof CapsuleArtist>;

export const CapsulePayload = z.object({
  minutes: count(),
  playCount: count(),
  skipCount: count(),
  topTrack: CapsuleTrack.nullable(),
  topArtist: CapsuleArtist.nullable(),
  topTracks: z.array(CapsuleTrack),
  topArtists: z.array(CapsuleArtist),
  rankDelta: z.object({ trend: z.enum(["new", "up", "down"]), positions: count() }).nullable(),
  insights: z.array(z.string()),
  totalUniqueArtists: count(),
  totalUniqueTracks: count(),
  dailyData: datedList(z.object({ date: z.string(), day: count(), minutes: count() }), (d) => isCalendarDate(d.date)),
  dailyAverage: count(),
  baselineMinutes: count(),
  percentMore: int(),
  percentLess: int(),
});
export type CapsulePayload = z.infer<typeof CapsulePayload>;

export const CapsuleResponse = z.object({
  status: z.enum(["generating", "ready"]),
  periodKey: z.string(),
  totalMsPlayed: count().nullable(),
  uniqueTrackCount: count().nullable(),
  uniqueArtistCount: count().nullable(),
  payload: CapsulePayload.nullable(),
});
export type CapsuleResponse = z.infer<typeof CapsuleResponse>;

export const CapsuleMonth = z.object({
  periodKey: z.string(),
  minutes: count(),
  status: z.enum(["ready", "pending"]),
  topArtistName: nullableText(),
  topArtistImageUrl: nullableText(),
  topTrackTitle: nullableText(),
  topTrackArtworkUrl: nullableText(),
});
export type CapsuleMonth = z.infer<typeof CapsuleMonth>;

export const CapsuleMonthsResponse = z.object({
  currentPeriodKey: z.string(),
  months: datedList(CapsuleMonth, (m) => isMonthKey(m.periodKey)),
});
export type CapsuleMonthsResponse = z.infer<typeof CapsuleMonthsResponse>;

export const ArchiveMonth = z.object({
  periodKey: z.string(),
  firstPeriodKey: monthKeyOrNull(),
  days: datedList(
    z.object({
      date: z.string(),
      minutes: count(),
      plays: count(),
      artworkUrls: z.array(z.string()),
      topTrackTitle: nullableText(),
    }),
    (d) => isCalendarDate(d.date),
  ),
  events: datedList(
    z.object({
      type: z.enum(["liked", "playlist_created", "playlist_updated"]),
      at: z.string(),
      title: z.string(),
      subtitle: nullableText(),
      artworkUrl: nullableText(),
      href: nullableText(),
    }),
    // Events are grouped under the calendar date their time starts with.
    (e) => isInstant(e.at) && isCalendarDate(e.at.slice(0, 10)),
  ),
  totals: z.object({ minutes: count(), plays: count(), activeDays: count(), likedCount: count() }),
});
export type ArchiveMonth = z.infer<typeof ArchiveMonth>;

export const ArchiveDay = z.object({
  date: z.string(),
  tracks: z.array(
    z.object({
      providerTrackId: z.string(),
      title: z.string(),
      artistNames: z.string(),
      artworkUrl: nullableText(),
      playedAt: instantOrNull(),
      msPlayed: count(),
    }),
  ),
});
export type ArchiveDay = z.infer<typeof ArchiveDay>;

const GenreShare = z.object({ slug: z.string(), name: z.string(), share: ratio() });
const MoodShare = z.object({ mood: Mood, share: ratio() });

export const DnaMonth = z.object({
  periodKey: z.string(),
  minutes: count(),
  plays: count(),
  uniqueTracks: count(),
  uniqueArtists: count(),
  genres: z.array(GenreShare),
  genreCoverage: ratio(),
  artists: z.array(
    z.object({ name: z.string(), share: ratio(), plays: count(), imageUrl: z.string().nullish() }),
  ),
  newArtists: z.array(z.string()),
  traits: z.object({
    energy: ratio().nullable(),
    valence: ratio().nullable(),
    popularity: ratio(),
    exploration: ratio(),
    diversity: ratio(),
    repeat: ratio(),
    completion: ratio(),
    skipRate: ratio(),
  }),
  moods: z.array(MoodShare),
  hours: z.array(count()),
  weekdays: z.array(count()),
  archetype: nullableText(),
  computedAt: instantOrNull(),
});
export type DnaMonth = z.infer<typeof DnaMonth>;

export const DnaEvolutionResponse = z.object({
  months: datedList(DnaMonth, (m) => isMonthKey(m.periodKey)),
  pendingMonths: count(),
});
export type DnaEvolutionResponse = z.infer<typeof DnaEvolutionResponse>;

export const TimeMachineGranularity = z.enum(["day", "week", "month", "year"]);
export type TimeMachineGranularity = z.infer<typeof TimeMachineGranularity>;

export const TimeMachineResponse = z.object({
  granularity: TimeMachineGranularity,
  start: calendarDate(),
  end: calendarDate(),
  previousDate: calendarDateOrNull(),
  nextDate: calendarDateOrNull(),
  firstDate: calendarDateOrNull(),
  totals: z.object({
    minutes: count(),
    plays: count(),
    uniqueTracks: count(),
    uniqueArtists: count(),
    activeDays: count(),
    skipRate: ratio(),
  }),
  topTracks: z.array(
    z.object({
      providerTrackId: z.string(),
      title: z.string(),
      artistNames: z.array(z.string()),
      artworkUrl: nullableText(),
      durationMs: count(),
      plays: count(),
      msPlayed: count(),
      lastPlayedAt: instantOrNull(),
    }),
  ),
  topArtists: z.array(
    z.object({ name: z.string(), plays: count(), minutes: count(), imageUrl: z.string().nullish() }),
  ),
  topGenres: z.array(GenreShare),
  timeline: z.array(z.object({ key: z.string(), label: z.string(), minutes: count() })),
  days: datedList(z.object({ date: z.string(), minutes: count() }), (d) => isCalendarDate(d.date)),
  history: z.array(
    z.object({
      providerTrackId: z.string(),
      title: z.string(),
      artistNames: z.array(z.string()),
      artworkUrl: nullableText(),
      durationMs: count(),
      playedAt: instantOrNull(),
      msPlayed: count(),
      skipped: z.boolean(),
    }),
  ),
});
export type TimeMachineResponse = z.infer<typeof TimeMachineResponse>;

export const PlaylistDnaTrack = z.object({
  id: z.string(),
  title: z.string(),
  artistNames: z.array(z.string()),
  artworkUrl: nullableText(),
  durationMs: count(),
  genres: z.array(z.string()),
  primaryGenre: nullableText(),
  mood: Mood,
  energy: ratio(),
  valence: ratio(),
  popularity: ratio(),
  listeners: count(),
  plays: count(),
  language: nullableText(),
  releaseYear: int().nullable(),
  isExplicit: z.boolean(),
  estimated: z.boolean(),
  similar: z.array(count()).max(5),
});
export type PlaylistDnaTrack = z.infer<typeof PlaylistDnaTrack>;

export const PlaylistDnaResponse = z.object({
  playlist: z.object({ id: z.string(), title: z.string(), trackCount: count(), artworkUrl: nullableText() }),
  tracks: z.array(PlaylistDnaTrack),
  genres: z.array(GenreShare.extend({ count: int() })),
  artists: z.array(z.object({ name: z.string(), count: int(), share: ratio(), imageUrl: nullableText() })),
  moods: z.array(MoodShare),
  averages: z.object({ energy: ratio(), valence: ratio(), popularity: ratio() }),
  diversity: ratio(),
  cohesion: ratio(),
  insights: z.array(z.string()),
});
export type PlaylistDnaResponse = z.infer<typeof PlaylistDnaResponse>;
