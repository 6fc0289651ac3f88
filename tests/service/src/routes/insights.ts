import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { fail, notFound } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";
import { artistImage, artistNames, artistOf, genreName, iso, isoDate, playlistArtwork, rowTrack, trackArt } from "../views.ts";
import type { Play, World } from "../world.ts";
import { artists, type TrackSeed } from "../world/seed.ts";

// Listening statistics, monthly capsules, archive, taste-profile evolution, time machine
// and playlist analysis, all computed from the world's play history.

const dayMs = 86_400_000;
const periodDays: Record<C.StatsPeriod, number | null> = { "7d": 7, "30d": 30, "90d": 90, "1y": 365, all: null };
const minutes = (ms: number) => Math.round(ms / 60_000);
const share = (part: number, whole: number) => (whole === 0 ? 0 : Math.round((part / whole) * 1000) / 1000);
export const monthKey = (ms: number) => iso(ms).slice(0, 7);
const dayStart = (ms: number) => Math.floor(ms / dayMs) * dayMs;

interface Played {
  play: Play;
  track: TrackSeed;
}

function played(world: World, plays: Play[]): Played[] {
  return plays.flatMap((play) => {
    const track = world.track(play.trackId);
    return track ? [{ play, track }] : [];
  });
}

function countBy<K>(items: Played[], key: (p: Played) => K, weight: (p: Played) => number = () => 1): Map<K, number> {
  const counts = new Map<K, number>();
  for (const item of items) counts.set(key(item), (counts.get(key(item)) ?? 0) + weight(item));
  return counts;
}

const ranked = <K>(counts: Map<K, number>) => [...counts.entries()].sort((a, b) => b[1] - a[1] || String(a[0]).localeCompare(String(b[0])));
const totalMs = (items: Played[]) => items.reduce((s, p) => s + p.play.msPlayed, 0);
const inRange = (items: Played[], from: number, to: number) => items.filter((p) => p.play.startedAtMs >= from && p.play.startedAtMs < to);

function statsTrack(world: World, t: TrackSeed, playCount: number): C.StatsTrack {
  return {
    providerTrackId: t.id,
    title: t.title,
    artistNames: artistNames(t),
    albumTitle: world.album(t.albumId)?.title ?? null,
    artworkUrl: trackArt(world, t),
    durationMs: t.durationMs,
    playCount,
    replayCount: Math.max(0, playCount - 1),
  };
}

function statsArtist(world: World, artistId: string, msPlayed: number, before: number | null): C.StatsArtist {
  const a = artistOf(artistId);
  return {
    providerArtistId: a.id,
    name: a.name,
    imageUrl: artistImage(world, a),
    msPlayed,
    shiftPercent: before === null || before === 0 ? null : Math.round(((msPlayed - before) / before) * 100),
    isNew: before === null,
  };
}

function activeDays(items: Played[]): number[] {
  return [...new Set(items.map((p) => dayStart(p.play.startedAtMs)))].sort((a, b) => a - b);
}

function streak(items: Played[], today: number): C.StatsResponse["streak"] {
  const days = activeDays(items);
  let longest = 0;
  let run = 0;
  let previous = -Infinity;
  for (const d of days) {
    run = d - previous === dayMs ? run + 1 : 1;
    longest = Math.max(longest, run);
    previous = d;
  }
  const last = days.at(-1);
  const current = last !== undefined && today - last <= dayMs ? run : 0;
  return {
    currentStreakDays: current,
    longestStreakDays: longest,
    currentStreakStartedOn: current > 0 ? isoDate(last! - (current - 1) * dayMs) : null,
    lastActiveLocalDate: last === undefined ? null : isoDate(last),
    totalActiveDays: days.length,
    lifetimeMsPlayed: totalMs(items),
  };
}

function sessions(items: Played[]): { count: number; averageMs: number; longestMs: number } {
  const lengths: number[] = [];
  let end = -Infinity;
  for (const { play } of items) {
    if (play.startedAtMs - end > 30 * 60_000) lengths.push(0);
    lengths[lengths.length - 1] += play.msPlayed;
    end = play.startedAtMs + play.msPlayed;
  }
  const sum = lengths.reduce((s, l) => s + l, 0);
  return { count: lengths.length, averageMs: lengths.length ? Math.round(sum / lengths.length) : 0, longestMs: Math.max(0, ...lengths) };
}

function stats(ctx: RouteContext): C.StatsResponse {
  const { world } = ctx;
  const parsed = C.StatsPeriod.safeParse(ctx.query.get("period") ?? "30d");
  if (!parsed.success) fail(400, "invalid_input", "Choose a period of 7d, 30d, 90d, 1y or all.", { reason: "period" });
  const period = parsed.data;
  const all = played(world, world.playsOf(ctx.userId));
  const now = world.now();
  const days = periodDays[period];
  const from = days === null ? 0 : now - days * dayMs;
  const current = inRange(all, from, now);
  const previous = days === null ? [] : inRange(all, from - days * dayMs, from);
  const before = inRange(all, 0, from);
  const artistMs = countBy(current, (p) => p.track.artistIds[0], (p) => p.play.msPlayed);
  const previousArtistMs = countBy(previous, (p) => p.track.artistIds[0], (p) => p.play.msPlayed);
  const knownBefore = new Set(before.map((p) => p.track.artistIds[0]));
  const trackCounts = countBy(current, (p) => p.track.id);
  const uniqueTracks = trackCounts.size;
  const uniqueArtists = artistMs.size;
  const newArtists = [...artistMs.keys()].filter((id) => !knownBefore.has(id));
  const hours = Array.from({ length: 24 }, (_, h) => current.filter((p) => new Date(p.play.startedAtMs).getUTCHours() === h).length);
  const weekdays = Array.from({ length: 7 }, (_, d) => current.filter((p) => new Date(p.play.startedAtMs).getUTCDay() === d).length);
  const skips = current.filter((p) => p.play.skipped).length;
  const completion = current.length ? 1 - skips / current.length : 0;
  const repeat = current.length ? 1 - uniqueTracks / current.length : 0;
  const genresExplored = new Set(current.map((p) => p.track.genre)).size;
  const heatmap = [...countBy(current, (p) => isoDate(p.play.startedAtMs))].map(([date, plays]) => ({
    date,
    plays,
    msPlayed: totalMs(current.filter((p) => isoDate(p.play.startedAtMs) === date)),
  }));
  const delta = (a: number, b: number) => (b === 0 ? 0 : Math.round(((a - b) / b) * 100));
  const artistRows = (ids: string[]) => ids.map((id) => statsArtist(world, id, artistMs.get(id) ?? 0, previousArtistMs.get(id) ?? (knownBefore.has(id) ? 0 : null)));
  return {
    selectedPeriod: period,
    comparisonPeriod: days === null ? null : period,
    generatedAt: iso(now),
    dataThrough: isoDate(now),
    overview: { totalMsPlayed: totalMs(current), plays: current.length, uniqueTracks, uniqueArtists },
    heatmap,
    topMusic: {
      tracks: ranked(trackCounts).slice(0, 10).map(([id, n]) => statsTrack(world, world.track(id)!, n)),
      artists: artistRows(ranked(artistMs).slice(0, 8).map(([id]) => id)),
    },
    timeAnalysis: { mostActiveHour: hours.indexOf(Math.max(...hours)), mostActiveWeekday: weekdays.indexOf(Math.max(...weekdays)), hours },
    sessions: sessions(current),
    listeningStyle: { newArtists: newArtists.length, genresExplored, discoveryRate: share(newArtists.length, uniqueArtists), repeatRate: Math.round(repeat * 1000) / 1000 },
    newDiscoveries: artistRows(newArtists),
    onRepeat: ranked(trackCounts).filter(([, n]) => n >= 3).slice(0, 5).map(([id, n]) => statsTrack(world, world.track(id)!, n)),
    comparisons: { msPlayedDelta: delta(totalMs(current), totalMs(previous)), playsDelta: delta(current.length, previous.length) },
    tasteEvolution: {
      risingArtists: artistRows([...artistMs.keys()].filter((id) => (artistMs.get(id) ?? 0) > (previousArtistMs.get(id) ?? 0))),
      decliningArtists: [...previousArtistMs.keys()].filter((id) => (artistMs.get(id) ?? 0) < (previousArtistMs.get(id) ?? 0)).map((id) => statsArtist(world, id, artistMs.get(id) ?? 0, previousArtistMs.get(id)!)),
    },
    musicDNA: {
      primaryArchetype: repeat > 0.5 ? "replayer" : genresExplored >= 4 ? "eclectic" : "explorer",
      secondaryArchetype: completion > 0.8 ? "completionist" : null,
      scores: {
        uniqueArtistRatio: share(uniqueArtists, current.length),
        uniqueGenreRatio: share(genresExplored, 6),
        repeatRatio: Math.round(repeat * 1000) / 1000,
        completionRatio: Math.round(completion * 1000) / 1000,
        explorationScore: Math.round(share(newArtists.length, Math.max(1, uniqueArtists)) * 100),
        nostalgiaScore: 20,
        loyaltyScore: Math.round(share(ranked(artistMs)[0]?.[1] ?? 0, totalMs(current)) * 100),
        diversityIndex: share(genresExplored, 6),
      },
      evidence: { completionRate: Math.round(completion * 1000) / 1000, skipRate: share(skips, current.length) },
    },
    streak: streak(all, dayStart(now)),
  };
}

// Months.

function monthBounds(key: string): [number, number] {
  if (!/^\d{4}-(0[1-9]|1[0-2])$/.test(key)) fail(400, "invalid_input", "Months are written YYYY-MM.", { reason: "month" });
  const [y, m] = key.split("-").map(Number);
  return [Date.UTC(y, m - 1, 1), Date.UTC(y, m, 1)];
}

function monthsWithPlays(items: Played[]): string[] {
  return [...new Set(items.map((p) => monthKey(p.play.startedAtMs)))].sort();
}

function capsuleTrack(world: World, t: TrackSeed, items: Played[]): C.CapsuleTrack {
  const own = items.filter((p) => p.track.id === t.id);
  return { providerTrackId: t.id, title: t.title, artistNames: artistNames(t), artworkUrl: trackArt(world, t), playCount: own.length, msPlayed: totalMs(own) };
}

function capsuleArtist(world: World, artistId: string, ms: number): C.CapsuleArtist {
  const a = artistOf(artistId);
  return { providerArtistId: a.id, name: a.name, imageUrl: artistImage(world, a), msPlayed: ms };
}

function capsulePayload(world: World, all: Played[], key: string): C.CapsulePayload {
  const [from, to] = monthBounds(key);
  const items = inRange(all, from, to);
  const trackCounts = ranked(countBy(items, (p) => p.track.id));
  const artistMs = ranked(countBy(items, (p) => p.track.artistIds[0], (p) => p.play.msPlayed));
  const previousFrom = Date.UTC(new Date(from).getUTCFullYear(), new Date(from).getUTCMonth() - 1, 1);
  const previousTop = ranked(countBy(inRange(all, previousFrom, from), (p) => p.track.artistIds[0], (p) => p.play.msPlayed)).map(([id]) => id);
  const baselineItems = inRange(all, from - 90 * dayMs, from);
  const baselineMinutes = minutes(totalMs(baselineItems) / 3);
  const monthMinutes = minutes(totalMs(items));
  const dayCount = Math.round((to - from) / dayMs);
  const difference = baselineMinutes === 0 ? 0 : Math.round(((monthMinutes - baselineMinutes) / baselineMinutes) * 100);
  const top = artistMs[0]?.[0];
  const previousRank = top ? previousTop.indexOf(top) : -1;
  const topTracks = trackCounts.slice(0, 5).map(([id]) => capsuleTrack(world, world.track(id)!, items));
  const topArtists = artistMs.slice(0, 5).map(([id, ms]) => capsuleArtist(world, id, ms));
  return {
    minutes: monthMinutes,
    playCount: items.length,
    skipCount: items.filter((p) => p.play.skipped).length,
    topTrack: topTracks[0] ?? null,
    topArtist: topArtists[0] ?? null,
    topTracks,
    topArtists,
    rankDelta: top === undefined ? null : previousRank < 0 ? { trend: "new", positions: 0 } : previousRank === 0 ? { trend: "up", positions: 0 } : { trend: "up", positions: previousRank },
    insights: topArtists[0] ? [`${topArtists[0].name} was your most played artist.`] : [],
    totalUniqueArtists: artistMs.length,
    totalUniqueTracks: trackCounts.length,
    dailyData: Array.from({ length: dayCount }, (_, i) => {
      const start = from + i * dayMs;
      return { date: isoDate(start), day: i + 1, minutes: minutes(totalMs(inRange(items, start, start + dayMs))) };
    }),
    dailyAverage: Math.round(monthMinutes / dayCount),
    baselineMinutes,
    percentMore: Math.max(0, difference),
    percentLess: Math.max(0, -difference),
  };
}

// Taste profile per month.

function moods(items: Played[]): { mood: C.Mood; share: number }[] {
  return ranked(countBy(items, (p) => p.track.mood)).map(([mood, n]) => ({ mood, share: share(n, items.length) }));
}

function genreShares(items: Played[]): { slug: string; name: string; share: number }[] {
  return ranked(countBy(items, (p) => p.track.genre)).map(([slug, n]) => ({ slug, name: genreName(slug), share: share(n, items.length) }));
}

function dnaMonth(world: World, all: Played[], key: string): C.DnaMonth {
  const [from, to] = monthBounds(key);
  const items = inRange(all, from, to);
  const earlierArtists = new Set(inRange(all, 0, from).map((p) => p.track.artistIds[0]));
  const artistCounts = ranked(countBy(items, (p) => p.track.artistIds[0]));
  const average = (f: (t: TrackSeed) => number) => (items.length ? Math.round((items.reduce((s, p) => s + f(p.track), 0) / items.length) * 1000) / 1000 : 0);
  const unique = new Set(items.map((p) => p.track.id)).size;
  const skipRate = share(items.filter((p) => p.play.skipped).length, items.length);
  return {
    periodKey: key,
    minutes: minutes(totalMs(items)),
    plays: items.length,
    uniqueTracks: unique,
    uniqueArtists: artistCounts.length,
    genres: genreShares(items),
    genreCoverage: share(new Set(items.map((p) => p.track.genre)).size, 6),
    artists: artistCounts.map(([id, n]) => ({ name: artistOf(id).name, share: share(n, items.length), plays: n, imageUrl: artistImage(world, artistOf(id)) })),
    newArtists: artistCounts.filter(([id]) => !earlierArtists.has(id)).map(([id]) => artistOf(id).name),
    traits: {
      energy: items.length ? average((t) => t.energy) : null,
      valence: items.length ? average((t) => t.valence) : null,
      popularity: average((t) => t.popularity),
      exploration: share(artistCounts.filter(([id]) => !earlierArtists.has(id)).length, Math.max(1, artistCounts.length)),
      diversity: share(artistCounts.length, artists.length),
      repeat: items.length ? Math.round((1 - unique / items.length) * 1000) / 1000 : 0,
      completion: Math.round((1 - skipRate) * 1000) / 1000,
      skipRate,
    },
    moods: moods(items),
    hours: Array.from({ length: 24 }, (_, h) => items.filter((p) => new Date(p.play.startedAtMs).getUTCHours() === h).length),
    weekdays: Array.from({ length: 7 }, (_, d) => items.filter((p) => new Date(p.play.startedAtMs).getUTCDay() === d).length),
    archetype: items.length ? "explorer" : null,
    computedAt: iso(to),
  };
}

// Time machine.

function parseDate(value: string | null, name: string): number | null {
  if (value === null || value === "") return null;
  if (!/^\d{4}-\d{2}-\d{2}$/.test(value) || Number.isNaN(Date.parse(`${value}T00:00:00Z`))) fail(400, "invalid_input", "Dates are written YYYY-MM-DD.", { reason: name });
  return Date.parse(`${value}T00:00:00Z`);
}

function periodOf(granularity: C.TimeMachineGranularity, day: number): [number, number] {
  const d = new Date(day);
  switch (granularity) {
    case "day":
      return [day, day + dayMs];
    case "week": {
      const start = day - ((d.getUTCDay() + 6) % 7) * dayMs; // weeks start on Monday
      return [start, start + 7 * dayMs];
    }
    case "month":
      return [Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), 1), Date.UTC(d.getUTCFullYear(), d.getUTCMonth() + 1, 1)];
    case "year":
      return [Date.UTC(d.getUTCFullYear(), 0, 1), Date.UTC(d.getUTCFullYear() + 1, 0, 1)];
  }
}

function timeline(granularity: C.TimeMachineGranularity, from: number, to: number, items: Played[]): C.TimeMachineResponse["timeline"] {
  if (granularity === "day") {
    return Array.from({ length: 24 }, (_, h) => ({ key: String(h).padStart(2, "0"), label: `${h}:00`, minutes: minutes(totalMs(inRange(items, from + h * 3_600_000, from + (h + 1) * 3_600_000))) }));
  }
  if (granularity === "year") {
    const year = new Date(from).getUTCFullYear();
    return Array.from({ length: 12 }, (_, m) => {
      const key = `${year}-${String(m + 1).padStart(2, "0")}`;
      const [a, b] = monthBounds(key);
      return { key, label: new Date(a).toLocaleString("en", { month: "short", timeZone: "UTC" }), minutes: minutes(totalMs(inRange(items, a, b))) };
    });
  }
  return Array.from({ length: Math.round((to - from) / dayMs) }, (_, i) => {
    const start = from + i * dayMs;
    return { key: isoDate(start), label: isoDate(start).slice(5), minutes: minutes(totalMs(inRange(items, start, start + dayMs))) };
  });
}

function timeMachine(ctx: RouteContext): C.TimeMachineResponse {
  const { world } = ctx;
  const g = C.TimeMachineGranularity.safeParse(ctx.query.get("granularity"));
  if (!g.success) fail(400, "invalid_input", "Choose day, week, month or year.", { reason: "granularity" });
  const granularity = g.data;
  const today = parseDate(ctx.query.get("today"), "today") ?? dayStart(world.now());
  const day = parseDate(ctx.query.get("date"), "date") ?? today;
  const all = played(world, world.playsOf(ctx.userId));
  const [from, to] = periodOf(granularity, day);
  const items = inRange(all, from, to);
  const first = all[0]?.play.startedAtMs;
  const previousStart = periodOf(granularity, from - dayMs)[0];
  const trackCounts = ranked(countBy(items, (p) => p.track.id));
  const artistCounts = ranked(countBy(items, (p) => p.track.artistIds[0]));
  return {
    granularity,
    start: isoDate(from),
    end: isoDate(to - dayMs),
    previousDate: first !== undefined && first < from ? isoDate(previousStart) : null,
    nextDate: to <= today ? isoDate(to) : null,
    firstDate: first === undefined ? null : isoDate(first),
    totals: {
      minutes: minutes(totalMs(items)),
      plays: items.length,
      uniqueTracks: trackCounts.length,
      uniqueArtists: artistCounts.length,
      activeDays: activeDays(items).length,
      skipRate: share(items.filter((p) => p.play.skipped).length, items.length),
    },
    topTracks: trackCounts.slice(0, 10).map(([id, n]) => {
      const t = world.track(id)!;
      const own = items.filter((p) => p.track.id === id);
      return { providerTrackId: id, title: t.title, artistNames: artistNames(t), artworkUrl: trackArt(world, t), durationMs: t.durationMs, plays: n, msPlayed: totalMs(own), lastPlayedAt: iso(own.at(-1)!.play.startedAtMs) };
    }),
    topArtists: artistCounts.slice(0, 8).map(([id, n]) => ({
      name: artistOf(id).name,
      plays: n,
      minutes: minutes(totalMs(items.filter((p) => p.track.artistIds[0] === id))),
      imageUrl: artistImage(world, artistOf(id)),
    })),
    topGenres: genreShares(items),
    timeline: timeline(granularity, from, to, items),
    days: activeDays(items).map((d) => ({ date: isoDate(d), minutes: minutes(totalMs(inRange(items, d, d + dayMs))) })),
    history: [...items].reverse().slice(0, 50).map(({ play, track }) => ({
      providerTrackId: track.id,
      title: track.title,
      artistNames: artistNames(track),
      artworkUrl: trackArt(world, track),
      durationMs: track.durationMs,
      playedAt: iso(play.startedAtMs),
      msPlayed: play.msPlayed,
      skipped: play.skipped,
    })),
  };
}

// Playlist analysis.

function playlistDna(ctx: RouteContext): C.PlaylistDnaResponse {
  const { world } = ctx;
  const p = world.playlists.get(ctx.params.id) ?? notFound("The playlist");
  const list = p.rows.map((r) => world.track(r.trackId)).filter((t): t is TrackSeed => t !== undefined);
  const userPlays = world.playsOf(ctx.userId);
  const distance = (a: TrackSeed, b: TrackSeed) => Math.hypot(a.energy - b.energy, a.valence - b.valence);
  const items = list.map((t, i) => ({
    id: t.id,
    title: t.title,
    artistNames: artistNames(t),
    artworkUrl: trackArt(world, t),
    durationMs: t.durationMs,
    genres: [t.genre],
    primaryGenre: t.genre,
    mood: t.mood,
    energy: t.energy,
    valence: t.valence,
    popularity: t.popularity,
    listeners: Math.round(t.popularity * 10_000),
    plays: userPlays.filter((pl) => pl.trackId === t.id).length,
    language: t.language,
    releaseYear: world.album(t.albumId)?.releaseYear ?? null,
    isExplicit: t.isExplicit,
    estimated: true,
    similar: list
      .map((o, j) => ({ j, d: distance(t, o) }))
      .filter(({ j }) => j !== i)
      .sort((a, b) => a.d - b.d || a.j - b.j)
      .slice(0, 5)
      .map(({ j }) => j),
  }));
  const asPlayed = list.map((track) => ({ track, play: {} as Play }));
  const average = (f: (t: TrackSeed) => number) => (list.length ? Math.round((list.reduce((s, t) => s + f(t), 0) / list.length) * 1000) / 1000 : 0);
  const meanDistance = list.length < 2 ? 0 : list.flatMap((a, i) => list.slice(i + 1).map((b) => distance(a, b))).reduce((s, d, _, all) => s + d / all.length, 0);
  const genres = genreShares(asPlayed);
  return {
    playlist: { id: p.id, title: p.name, trackCount: p.rows.length, artworkUrl: playlistArtwork(world, p) },
    tracks: items,
    genres: genres.map((g) => ({ ...g, count: list.filter((t) => t.genre === g.slug).length })),
    artists: ranked(countBy(asPlayed, (x) => x.track.artistIds[0])).map(([id, n]) => ({ name: artistOf(id).name, count: n, share: share(n, list.length), imageUrl: artistImage(world, artistOf(id)) })),
    moods: moods(asPlayed),
    averages: { energy: average((t) => t.energy), valence: average((t) => t.valence), popularity: average((t) => t.popularity) },
    diversity: share(genres.length, Math.max(1, list.length)),
    cohesion: Math.max(0, Math.round((1 - meanDistance / Math.SQRT2) * 1000) / 1000),
    insights: genres[0] ? [`Mostly ${genres[0].name}.`, `${p.rows.length} songs, ${Math.round(p.rows.reduce((s, r) => s + rowTrack(world, r).durationMs, 0) / 1000)} seconds.`] : [],
  };
}

export const insightRoutes: Route[] = [
  { method: "GET", path: "/api/v1/stats", handle: (ctx) => json(stats(ctx)) },
  {
    method: "GET",
    path: "/api/v1/capsule/months",
    handle: ({ world, userId }) => {
      const all = played(world, world.playsOf(userId));
      const current = monthKey(world.now());
      const months = monthsWithPlays(all).map((key) => {
        const payload = capsulePayload(world, all, key);
        return {
          periodKey: key,
          minutes: payload.minutes,
          status: key === current && !world.isMonthReady(key) ? ("pending" as const) : ("ready" as const),
          topArtistName: payload.topArtist?.name ?? null,
          topArtistImageUrl: payload.topArtist?.imageUrl ?? null,
          topTrackTitle: payload.topTrack?.title ?? null,
          topTrackArtworkUrl: payload.topTrack?.artworkUrl ?? null,
        };
      });
      return json({ currentPeriodKey: current, months: months.reverse() });
    },
  },
  {
    method: "GET",
    path: "/api/v1/capsule/:periodKey",
    handle: ({ world, userId, params }) => {
      const [from, to] = monthBounds(params.periodKey);
      const all = played(world, world.playsOf(userId));
      const items = inRange(all, from, to);
      if (to > world.now() && !world.pollMonth(params.periodKey)) {
        return json({ status: "generating", periodKey: params.periodKey, totalMsPlayed: null, uniqueTrackCount: null, uniqueArtistCount: null, payload: null });
      }
      if (items.length === 0) notFound("A capsule for that month");
      return json({
        status: "ready",
        periodKey: params.periodKey,
        totalMsPlayed: totalMs(items),
        uniqueTrackCount: new Set(items.map((p) => p.track.id)).size,
        uniqueArtistCount: new Set(items.map((p) => p.track.artistIds[0])).size,
        payload: capsulePayload(world, all, params.periodKey),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/archive",
    handle: ({ world, userId, query }) => {
      const key = query.get("month") ?? monthKey(world.now());
      const [from, to] = monthBounds(key);
      const all = played(world, world.playsOf(userId));
      const items = inRange(all, from, to);
      const u = world.user(userId);
      const liked = [...u.likes].filter(([, at]) => at >= from && at < to);
      const playlists = [...world.playlists.values()].filter((p) => p.ownerId === userId);
      const events: C.ArchiveMonth["events"] = [
        ...liked.map(([id, at]) => {
          const t = world.track(id)!;
          return { type: "liked" as const, at: iso(at), title: t.title, subtitle: artistNames(t).join(", "), artworkUrl: trackArt(world, t), href: `/track/${t.id}` };
        }),
        ...playlists.filter((p) => p.createdAtMs >= from && p.createdAtMs < to).map((p) => ({ type: "playlist_created" as const, at: iso(p.createdAtMs), title: p.name, subtitle: null, artworkUrl: playlistArtwork(world, p), href: `/playlist/${p.id}` })),
        ...playlists.filter((p) => p.updatedAtMs >= from && p.updatedAtMs < to && p.updatedAtMs !== p.createdAtMs).map((p) => ({ type: "playlist_updated" as const, at: iso(p.updatedAtMs), title: p.name, subtitle: null, artworkUrl: playlistArtwork(world, p), href: `/playlist/${p.id}` })),
      ].sort((a, b) => a.at.localeCompare(b.at));
      const days = activeDays(items).map((d) => {
        const dayItems = inRange(items, d, d + dayMs);
        const top = ranked(countBy(dayItems, (p) => p.track.id))[0];
        return {
          date: isoDate(d),
          minutes: minutes(totalMs(dayItems)),
          plays: dayItems.length,
          artworkUrls: [...new Set(dayItems.map((p) => trackArt(world, p.track)))].slice(0, 4),
          topTrackTitle: top ? world.track(top[0])!.title : null,
        };
      });
      return json({
        periodKey: key,
        firstPeriodKey: all[0] ? monthKey(all[0].play.startedAtMs) : null,
        days,
        events,
        totals: { minutes: minutes(totalMs(items)), plays: items.length, activeDays: days.length, likedCount: liked.length },
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/archive/day",
    handle: ({ world, userId, query }) => {
      const day = parseDate(query.get("date"), "date") ?? fail(400, "invalid_input", "Dates are written YYYY-MM-DD.", { reason: "date" });
      const items = inRange(played(world, world.playsOf(userId)), day, day + dayMs);
      return json({
        date: isoDate(day),
        tracks: items.map(({ play, track }) => ({
          providerTrackId: track.id,
          title: track.title,
          artistNames: artistNames(track).join(", "),
          artworkUrl: trackArt(world, track),
          playedAt: iso(play.startedAtMs),
          msPlayed: play.msPlayed,
        })),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/dna/evolution",
    handle: ({ world, userId }) => {
      const all = played(world, world.playsOf(userId));
      const current = monthKey(world.now());
      const keys = monthsWithPlays(all);
      const ready = keys.filter((k) => k !== current || world.pollMonth(k));
      return json({ months: ready.map((k) => dnaMonth(world, all, k)), pendingMonths: keys.length - ready.length });
    },
  },
  { method: "GET", path: "/api/v1/time-machine", handle: (ctx) => json(timeMachine(ctx)) },
  { method: "GET", path: "/api/v1/playlist-dna/:id", handle: (ctx) => json(playlistDna(ctx)) },
];
