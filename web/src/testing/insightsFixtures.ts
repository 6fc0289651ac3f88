// Small answers of the insight endpoints for the screens' tests.
import type { PlaylistDnaTrack, ArchiveMonth, CapsuleMonthsResponse, CapsulePayload, CapsuleResponse, DnaMonth, TimeMachineResponse } from "@/api/contracts";

export function capsulePayload(over: Partial<CapsulePayload> = {}): CapsulePayload {
  return {
    minutes: 321,
    playCount: 40,
    skipCount: 2,
    topTrack: { providerTrackId: "trk-01", title: "First Light", artistNames: ["AC/DC"], artworkUrl: null, playCount: 9, msPlayed: 1_000_000 },
    topArtist: { providerArtistId: "art-1", name: "AC/DC", imageUrl: null, msPlayed: 3_000_000 },
    topTracks: [{ providerTrackId: "trk-01", title: "First Light", artistNames: ["AC/DC"], artworkUrl: null, playCount: 9, msPlayed: 1_000_000 }],
    topArtists: [{ providerArtistId: "art-1", name: "AC/DC", imageUrl: null, msPlayed: 3_000_000 }],
    rankDelta: { trend: "up", positions: 2 },
    insights: [],
    totalUniqueArtists: 0,
    totalUniqueTracks: 0,
    dailyData: Array.from({ length: 30 }, (_, i) => ({ date: `2026-11-${String(i + 1).padStart(2, "0")}`, day: i + 1, minutes: i % 5 })),
    dailyAverage: 2,
    baselineMinutes: 0,
    percentMore: 0,
    percentLess: 12,
    ...over,
  };
}

export const readyCapsule = (periodKey: string, payload = capsulePayload()): CapsuleResponse => ({
  status: "ready",
  periodKey,
  totalMsPlayed: payload.minutes * 60_000,
  uniqueTrackCount: 1,
  uniqueArtistCount: 1,
  payload,
});

export const generatingCapsule = (periodKey: string): CapsuleResponse => ({
  status: "generating",
  periodKey,
  totalMsPlayed: null,
  uniqueTrackCount: null,
  uniqueArtistCount: null,
  payload: null,
});

export function capsuleMonths(entries: [string, number][], current = "2026-12"): CapsuleMonthsResponse {
  return {
    currentPeriodKey: current,
    months: entries.map(([periodKey, minutes]) => ({
      periodKey,
      minutes,
      status: periodKey === current ? "pending" : "ready",
      topArtistName: "AC/DC",
      topArtistImageUrl: null,
      topTrackTitle: null,
      topTrackArtworkUrl: null,
    })),
  };
}

export function archiveMonth(periodKey: string, over: Partial<ArchiveMonth> = {}): ArchiveMonth {
  return {
    periodKey,
    firstPeriodKey: periodKey,
    days: [],
    events: [],
    totals: { minutes: 0, plays: 0, activeDays: 0, likedCount: 0 },
    ...over,
  };
}

export function dnaMonth(periodKey: string, over: Partial<DnaMonth> = {}): DnaMonth {
  return {
    periodKey,
    minutes: 100,
    plays: 20,
    uniqueTracks: 10,
    uniqueArtists: 4,
    genres: [
      { slug: "pop", name: "Pop", share: 0.6 },
      { slug: "jazz", name: "Jazz", share: 0.4 },
    ],
    genreCoverage: 0.9,
    artists: [{ name: "Ada", share: 0.5, plays: 10 }],
    newArtists: [],
    traits: { energy: 0.5, valence: 0.5, popularity: 0.3, exploration: 0.2, diversity: 0.4, repeat: 0.1, completion: 0.8, skipRate: 0.1 },
    moods: [{ mood: "calm", share: 1 }],
    hours: Array.from({ length: 24 }, (_, h) => h % 3),
    weekdays: [1, 2, 3, 4, 5, 6, 7],
    archetype: "explorer",
    computedAt: "2026-12-01T00:00:00Z",
    ...over,
  };
}

export function timeMachine(over: Partial<TimeMachineResponse> = {}): TimeMachineResponse {
  return {
    granularity: "day",
    start: "2026-12-14",
    end: "2026-12-14",
    previousDate: "2026-12-13",
    nextDate: null,
    firstDate: "2024-03-01",
    totals: { minutes: 12, plays: 3, uniqueTracks: 2, uniqueArtists: 1, activeDays: 1, skipRate: 0 },
    topTracks: [
      { providerTrackId: "trk-01", title: "First Light", artistNames: ["Ada"], artworkUrl: null, durationMs: 1000, plays: 2, msPlayed: 2000, lastPlayedAt: "2026-12-14T10:00:00Z" },
    ],
    topArtists: [{ name: "Ada", plays: 3, minutes: 12 }],
    topGenres: [],
    timeline: [{ key: "10", label: "10:00", minutes: 12 }],
    days: [{ date: "2026-12-14", minutes: 12 }],
    history: [],
    ...over,
  };
}

/** A playlist DNA song whose features follow from its number. */
export function dnaTrack(i: number, over: Partial<PlaylistDnaTrack> = {}): PlaylistDnaTrack {
  return {
    id: `trk-${i}`,
    title: `Song ${i}`,
    artistNames: [i % 2 ? "Ada" : "Ben"],
    artworkUrl: `http://art/${i}.png`,
    durationMs: 180_000,
    genres: [i % 3 ? "pop" : "jazz"],
    primaryGenre: i % 3 ? "pop" : "jazz",
    mood: i % 2 ? "calm" : "energetic",
    energy: (i % 10) / 10,
    valence: (i % 7) / 7,
    popularity: (i % 5) / 5,
    listeners: i,
    plays: i,
    language: null,
    releaseYear: null,
    isExplicit: false,
    estimated: i % 4 === 0,
    similar: [],
    ...over,
  };
}
