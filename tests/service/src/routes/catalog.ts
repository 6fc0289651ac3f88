import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { fail, intParam, notFound, parseBody } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";
import {
  albumItem,
  albumOf,
  albumSummary,
  artistImage,
  artistNames,
  artistOf,
  artistSummary,
  artistTracks,
  artworkUrl,
  audioUrl,
  catalogArtist,
  catalogItem,
  genreName,
  iso,
  songSources,
  trackArt,
  tracksOf,
  trackView,
} from "../views.ts";
import { bareId, type World } from "../world.ts";
import { albums, artists, genres, lyricLines, testTones, tracks, type TrackSeed } from "../world/seed.ts";

// Catalogue, search, playback sources, home and discovery, lyrics, plays and presence.

const byPopularity = (a: TrackSeed, b: TrackSeed) => b.popularity - a.popularity || a.index - b.index;
/** The ambient artists make instrumental music: their tracks have no lyrics. */
const hasLyrics = (t: TrackSeed) => t.genre !== "ambient";

function findTrack(world: World, id: string): TrackSeed {
  return world.track(id) ?? notFound("The track");
}

function trackHit(world: World, t: TrackSeed, score: number): C.SearchHit {
  const album = albumOf(t);
  return {
    entityType: "track",
    id: t.id,
    providerId: t.id,
    provider: "tarvello",
    title: t.title,
    subtitle: artistNames(t).join(", "),
    artworkUrl: trackArt(world, t),
    durationMs: t.durationMs,
    isExplicit: t.isExplicit,
    isPlayable: true,
    href: `/track/${t.id}`,
    dedupeKey: `track:${t.id}`,
    score,
    artists: t.artistIds.map((id) => ({ id, name: artistOf(id).name })),
    albumId: album.id,
    albumTitle: album.title,
    encodedTrack: null,
    isrc: t.isrc,
  };
}

function entityHit(
  kind: "artist" | "album" | "playlist",
  id: string,
  title: string,
  subtitle: string,
  art: string | null,
  score: number,
  artistsOf: C.ArtistRef[],
): C.SearchHit {
  return {
    entityType: kind,
    id,
    providerId: id,
    provider: "tarvello",
    title,
    subtitle,
    artworkUrl: art,
    durationMs: null,
    isExplicit: false,
    isPlayable: kind !== "artist",
    href: `/${kind}/${id}`,
    dedupeKey: `${kind}:${id}`,
    score,
    artists: artistsOf,
    albumId: kind === "album" ? id : null,
    albumTitle: kind === "album" ? title : null,
  };
}

function search(world: World, userId: string, q: string): C.SearchResponse {
  const needle = q.trim().toLowerCase();
  const matches = (text: string) => needle.length > 0 && text.toLowerCase().includes(needle);
  const score = (text: string) => (text.toLowerCase() === needle ? 1 : text.toLowerCase().startsWith(needle) ? 0.8 : 0.5);
  const trackHits = tracks.filter((t) => matches(t.title) || artistNames(t).some(matches)).map((t) => trackHit(world, t, score(t.title)));
  const artistHits = artists.filter((a) => matches(a.name)).map((a) => entityHit("artist", a.id, a.name, genreName(a.genre), artistImage(world, a), score(a.name), []));
  const albumHits = albums
    .filter((a) => matches(a.title))
    .map((a) => entityHit("album", a.id, a.title, artistOf(a.artistId).name, artworkUrl(world, `album-${a.id}`), score(a.title), [{ id: a.artistId, name: artistOf(a.artistId).name }]));
  const playlistHits = [...world.playlists.values()]
    .filter((p) => (p.visibility === "public" || p.ownerId === userId) && matches(p.name))
    .map((p) => entityHit("playlist", p.id, p.name, world.user(p.ownerId).displayName, null, score(p.name), []));
  const all = [...artistHits, ...albumHits, ...trackHits, ...playlistHits].sort((a, b) => b.score - a.score);
  return {
    query: q,
    topResult: all[0] ?? null,
    tracks: trackHits.slice(0, 20),
    artists: artistHits,
    albums: albumHits,
    playlists: playlistHits,
    degradedProviders: [],
    cached: false,
  };
}

function recentTracks(world: World, userId: string, limit: number): TrackSeed[] {
  const seen = new Set<string>();
  const list: TrackSeed[] = [];
  for (const play of [...world.playsOf(userId)].reverse()) {
    if (seen.has(play.trackId)) continue;
    seen.add(play.trackId);
    const t = world.track(play.trackId);
    if (t) list.push(t);
    if (list.length === limit) break;
  }
  return list;
}

/** Tracks like the seeds (same genre or mood first), without the seeds and the excluded ids. */
function similarTracks(seeds: TrackSeed[], exclude: Set<string>, limit: number, discover = false): TrackSeed[] {
  const seedGenres = new Set(seeds.map((t) => t.genre));
  const seedMoods = new Set(seeds.map((t) => t.mood));
  const seedIds = new Set(seeds.map((t) => t.id));
  const weight = (t: TrackSeed) => (seedGenres.has(t.genre) ? 2 : 0) + (seedMoods.has(t.mood) ? 1 : 0) + (discover ? 1 - t.popularity : t.popularity);
  return tracks
    .filter((t) => !seedIds.has(t.id) && !exclude.has(t.id))
    .sort((a, b) => weight(b) - weight(a) || a.index - b.index)
    .slice(0, limit);
}

function splitIds(value: string | null): string[] {
  return (value ?? "").split(",").map((s) => s.trim()).filter((s) => s.length > 0);
}

// Radio.

const filterTests: Record<string, (t: TrackSeed) => boolean> = {
  popular: (t) => t.popularity >= 0.5,
  deep_cuts: (t) => t.popularity < 0.5,
  new_releases: (t) => albumOf(t).releaseYear >= 2024,
  pump_up: (t) => t.mood === "energetic",
  chill: (t) => t.mood === "calm",
  upbeat: (t) => t.mood === "happy" || t.mood === "energetic",
  downbeat: (t) => t.mood === "melancholic" || t.mood === "calm",
};

function seedTracks(world: World, station: { seedType: string; seedId: string }): TrackSeed[] {
  switch (station.seedType) {
    case "track":
      return [world.track(station.seedId)].filter((t): t is TrackSeed => t !== undefined);
    case "artist": {
      const a = world.artist(station.seedId);
      return a ? artistTracks(a) : [];
    }
    case "album": {
      const a = world.album(station.seedId);
      return a ? tracksOf(a) : [];
    }
    default: {
      const p = world.playlists.get(station.seedId);
      return p ? p.rows.map((r) => world.track(r.trackId)).filter((t): t is TrackSeed => t !== undefined) : [];
    }
  }
}

function stationTracks(world: World, station: { seedType: string; seedId: string; tune: { filters: string[]; selection: string } }, exclude: Set<string>, limit: number): TrackSeed[] {
  const seeds = seedTracks(world, station);
  const pool = [...seeds.filter((t) => !exclude.has(t.id)), ...similarTracks(seeds, exclude, tracks.length, station.tune.selection === "discover")];
  const filtered = pool.filter((t) => station.tune.filters.every((f) => filterTests[f]?.(t) ?? true));
  return (filtered.length > 0 ? filtered : pool).slice(0, limit);
}

function stationView(world: World, s: { id: string; seedType: C.RadioSeedType; seedId: string; tune: C.RadioTune; lastPlayedAtMs: number | null }): C.RadioStation {
  const seeds = seedTracks(world, s);
  const seedName =
    s.seedType === "track" ? seeds[0]?.title : s.seedType === "artist" ? world.artist(s.seedId)?.name : s.seedType === "album" ? world.album(s.seedId)?.title : world.playlists.get(s.seedId)?.name;
  const arts = [...new Set(seeds.map((t) => trackArt(world, t)))].slice(0, 3);
  return {
    id: s.id,
    seedType: s.seedType,
    seedId: s.seedId,
    title: `${seedName ?? "Mystery"} Radio`,
    subtitle: `Based on ${seedName ?? "your taste"}`,
    artworkUrls: arts,
    tune: s.tune,
    lastPlayedAt: s.lastPlayedAtMs === null ? null : iso(s.lastPlayedAtMs),
  };
}

function findStation(ctx: RouteContext) {
  return ctx.world.user(ctx.userId).stations.find((s) => s.id === ctx.params.id) ?? notFound("The station");
}

function genreFeed(world: World, slug: string, page: number): C.GenreFeedResponse {
  const genre = genres.find((g) => g.slug === slug) ?? notFound("The genre");
  const genreArtists = artists.filter((a) => a.genre === slug);
  const genreTracks = tracks.filter((t) => t.genre === slug).sort(byPopularity);
  const pageSize = 6;
  const start = (page - 1) * pageSize;
  const playlists = [...world.playlists.values()].filter(
    (p) => p.visibility === "public" && p.rows.some((r) => world.track(r.trackId)?.genre === slug),
  );
  return {
    genre: { slug, name: genre.name, artworkUrl: artworkUrl(world, `genre-${slug}`) },
    playlists: playlists.map((p) => ({ id: p.id, title: p.name, subtitle: world.user(p.ownerId).displayName, artworkUrl: null })),
    albums: albums
      .filter((a) => genreArtists.some((ar) => ar.id === a.artistId))
      .map((a) => ({ id: a.id, title: a.title, subtitle: artistOf(a.artistId).name, artworkUrl: artworkUrl(world, `album-${a.id}`) })),
    artists: genreArtists.map((a) => artistSummary(world, a)),
    tracks: genreTracks.slice(start, start + pageSize).map((t) => trackView(world, t)),
    page,
    nextPage: start + pageSize < genreTracks.length ? page + 1 : null,
  };
}

export const catalogRoutes: Route[] = [
  {
    method: "GET",
    path: "/api/v1/songs",
    handle: ({ world, query }) => {
      const offline = query.get("purpose") === "offline";
      const found = splitIds(query.get("ids")).flatMap((id) => {
        const t = world.playable(id);
        return t ? [songSources(world, t, offline)] : [];
      });
      return json({ success: found.length > 0, data: found });
    },
  },
  { method: "GET", path: "/api/v1/search", handle: ({ world, userId, query }) => json(search(world, userId, query.get("q") ?? "")) },
  {
    method: "GET",
    path: "/api/v1/home",
    handle: ({ world, userId }) => {
      const u = world.user(userId);
      const recent = recentTracks(world, userId, 10);
      return json({
        recentlyPlayed: recent.map((t) => trackView(world, t)),
        madeForYou: genres.slice(0, 4).map((g, i) => {
          const arts = tracks.filter((t) => t.genre === g.slug).slice(0, 4).map((t) => trackArt(world, t));
          return { id: `daily-mix-${i + 1}`, title: `Daily Mix ${i + 1}`, subtitle: `${g.name} and more`, artworkUrl: arts[0] ?? null, href: `/genre/${g.slug}`, first4Artworks: arts };
        }),
        shelves: genres.slice(0, 3).map((g) => ({
          eyebrow: "Because you like",
          title: g.name,
          genreSlug: g.slug,
          items: tracks.filter((t) => t.genre === g.slug).slice(0, 8).map((t) => catalogItem(world, t)),
        })),
        suggested: tracks.filter((t) => !u.likes.has(t.id)).sort(byPopularity).slice(0, 8).map((t) => trackView(world, t)),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/home/recently-played",
    handle: ({ world, userId }) => json({ recentlyPlayed: recentTracks(world, userId, 20).map((t) => trackView(world, t)) }),
  },
  {
    method: "GET",
    path: "/api/v1/discover",
    handle: ({ world }) =>
      json({
        topArtists: [...artists].sort((a, b) => b.monthlyListeners - a.monthlyListeners).map((a) => catalogArtist(world, a)),
        trending: [...tracks].sort(byPopularity).slice(0, 10).map((t) => catalogItem(world, t)),
        charts: [...tracks].sort((a, b) => b.energy - a.energy).slice(0, 10).map((t) => catalogItem(world, t)),
        newReleases: albums.filter((a) => a.releaseYear >= 2024).map((a) => albumItem(world, a)),
        featuredPlaylists: [...world.playlists.values()]
          .filter((p) => p.visibility === "public" && p.blendId === null)
          .map((p) => ({
            ...catalogItem(world, world.track(p.rows[0].trackId)!),
            providerTrackId: p.id,
            entityType: "playlist" as const,
            title: p.name,
            subtitle: world.user(p.ownerId).displayName,
            albumTitle: null,
            durationMs: null,
            releaseYear: null,
            permaUrl: `${world.origin}/playlist/${p.id}`,
            downloadUrl: null,
          })),
      }),
  },
  {
    method: "GET",
    path: "/api/v1/genres",
    handle: ({ world }) => json({ genres: genres.map((g) => ({ slug: g.slug, name: g.name, artworkUrl: artworkUrl(world, `genre-${g.slug}`) })) }),
  },
  {
    method: "GET",
    path: "/api/v1/genres/:slug",
    handle: ({ world, params, query }) => json(genreFeed(world, params.slug, intParam(query.get("page"), 1, 1, 1000))),
  },
  {
    method: "GET",
    path: "/api/v1/tracks/:id",
    handle: ({ world, params }) => {
      // A test tone, by itself: a jam guest resolves the songs its host plays through here.
      const tone = world.track(params.id) ? undefined : testTones.find((t) => t.id === bareId(params.id));
      if (tone) {
        const artist = { id: "art-tone", name: "Test Tones" };
        return json({
          track: { id: tone.id, title: tone.title, artists: [artist], albumId: null, albumTitle: null, artworkUrl: null, durationMs: tone.durationMs, isExplicit: false, encodedTrack: null, isrc: null },
          artists: [{ ...artist, imageUrl: null }],
          album: null,
          siblings: [],
          downloadUrl: audioUrl(world, tone.id),
        } satisfies C.TrackDetail);
      }
      const t = findTrack(world, params.id);
      const album = albumOf(t);
      return json({
        track: trackView(world, t),
        artists: t.artistIds.map((id) => artistSummary(world, artistOf(id))),
        album: { id: album.id, title: album.title, artworkUrl: artworkUrl(world, `album-${album.id}`), releaseYear: album.releaseYear },
        siblings: tracksOf(album).filter((s) => s.id !== t.id).map((s) => trackView(world, s)),
        downloadUrl: audioUrl(world, t.id),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/tracks/:id/lyrics",
    handle: ({ world, params }) => {
      const t = findTrack(world, params.id);
      const lines = hasLyrics(t) ? lyricLines(t).map((l) => l.text) : [];
      return json({ lyrics: lines.length ? lines.join("\n") : null, snippet: lines[0] ?? null });
    },
  },
  {
    method: "GET",
    path: "/api/v1/tracks/:id/lyrics/lines",
    handle: ({ world, params }) => {
      const t = findTrack(world, params.id);
      return hasLyrics(t) ? json({ synced: true, lines: lyricLines(t) }) : notFound("Lyrics for this track");
    },
  },
  {
    method: "GET",
    path: "/api/v1/tracks/:id/recommendations",
    handle: ({ world, params, query }) => {
      const t = findTrack(world, params.id);
      const limit = intParam(query.get("limit"), 10, 1, 50);
      return json({ seeds: [t.id], limit, tracks: similarTracks([t], new Set(), limit).map((s) => trackView(world, s)) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/albums/:id",
    handle: ({ world, params }) => {
      const album = world.album(params.id) ?? notFound("The album");
      const artist = artistOf(album.artistId);
      const list = tracksOf(album);
      return json({
        id: album.id,
        title: album.title,
        type: album.type,
        artworkUrl: artworkUrl(world, `album-${album.id}`),
        releaseYear: album.releaseYear,
        isExplicit: list.some((t) => t.isExplicit),
        label: album.label,
        artists: [artistSummary(world, artist)],
        tracks: list.map((t) => trackView(world, t)),
        totalDurationMs: list.reduce((s, t) => s + t.durationMs, 0),
        similarAlbums: albums.filter((a) => a.id !== album.id && artistOf(a.artistId).genre === artist.genre).map((a) => albumSummary(world, a)),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/artists/:id",
    handle: ({ world, params }) => {
      const a = world.artist(params.id) ?? notFound("The artist");
      const own = artistTracks(a).sort(byPopularity);
      const rank = [...artists].sort((x, y) => y.monthlyListeners - x.monthlyListeners).indexOf(a) + 1;
      return json({
        id: a.id,
        name: a.name,
        imageUrl: artistImage(world, a),
        bio: a.bio,
        monthlyListeners: a.monthlyListeners,
        isVerified: a.monthlyListeners > 100_000,
        topTracks: own.slice(0, 5).map((t) => trackView(world, t)),
        albums: albums.filter((al) => al.artistId === a.id).map((al) => albumSummary(world, al)),
        similarArtists: artists.filter((o) => o.id !== a.id && (o.genre === a.genre || o.mood === a.mood)).map((o) => artistSummary(world, o)),
        hasMoreTracks: own.length > 5,
        followers: Math.round(a.monthlyListeners / 10),
        worldRank: rank,
        headerImageUrl: artworkUrl(world, `artist-header-${a.id}`),
        topCities: [
          { city: "Lisbon", country: "PT", listeners: Math.round(a.monthlyListeners / 20) },
          { city: "Osaka", country: null, listeners: null },
        ],
        appearsOn: albums.filter((al) => al.artistId !== a.id && tracksOf(al).some((t) => t.artistIds.includes(a.id))).map((al) => albumSummary(world, al)),
        links: [{ name: "Website", url: `${world.origin}/artist-site/${a.id}` }],
        concerts: [{ title: `${a.name} live`, city: "Lisbon", venue: null, startsAt: iso(world.today + 30 * 86_400_000), festival: false }],
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/artists/:id/tracks",
    handle: ({ world, params, query }) => {
      const a = world.artist(params.id) ?? notFound("The artist");
      const own = artistTracks(a).sort(byPopularity);
      const cursor = intParam(query.get("cursor"), 0, 0, 10_000);
      const pageSize = 5;
      return json({
        tracks: own.slice(cursor, cursor + pageSize).map((t) => trackView(world, t)),
        nextCursor: cursor + pageSize < own.length ? cursor + pageSize : null,
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/recommendations",
    handle: ({ world, query }) => {
      const seedIds = splitIds(query.get("seeds"));
      const seeds = seedIds.map((id) => world.track(id)).filter((t): t is TrackSeed => t !== undefined);
      const limit = intParam(query.get("limit"), 20, 1, 50);
      const exclude = new Set(splitIds(query.get("exclude")).map(bareId));
      const list = similarTracks(seeds, exclude, limit, query.get("mode") === "discover");
      return json({ seeds: seedIds, limit, tracks: list.map((t) => trackView(world, t)) });
    },
  },
  { method: "GET", path: "/api/v1/me/recommendation-prefs", handle: ({ world, userId }) => json(world.user(userId).recommendationPrefs) },
  {
    method: "PATCH",
    path: "/api/v1/me/recommendation-prefs",
    handle: ({ world, userId, body }) => {
      const patch = parseBody(C.RecommendationPrefsPatch, body);
      const u = world.user(userId);
      u.recommendationPrefs = { ...u.recommendationPrefs, ...patch, updatedAt: iso(world.now()) };
      return json(u.recommendationPrefs);
    },
  },
  {
    method: "POST",
    path: "/api/v1/radio",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.StartRadioBody, body);
      const u = world.user(userId);
      const tune = form.tune ?? { variety: "medium", selection: "blend", filters: [] };
      let station = u.stations.find((s) => s.seedType === form.seedType && s.seedId === form.seedId);
      if (!station) {
        if (seedTracks(world, form).length === 0) notFound("The radio seed");
        station = { id: world.nextId(0x40), seedType: form.seedType, seedId: form.seedId, tune, lastPlayedAtMs: null };
        u.stations.push(station);
      }
      station.tune = tune;
      station.lastPlayedAtMs = world.now();
      return json({ station: stationView(world, station), tracks: stationTracks(world, station, new Set(), 20).map((t) => trackView(world, t)) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/radio",
    handle: ({ world, userId }) => json({ stations: world.user(userId).stations.map((s) => stationView(world, s)).reverse() }),
  },
  {
    method: "GET",
    path: "/api/v1/radio/:id/next",
    handle: (ctx) => {
      const station = findStation(ctx);
      const limit = intParam(ctx.query.get("limit"), 10, 1, 50);
      const exclude = new Set(splitIds(ctx.query.get("exclude")).map(bareId));
      station.lastPlayedAtMs = ctx.world.now();
      return json({ station: stationView(ctx.world, station), tracks: stationTracks(ctx.world, station, exclude, limit).map((t) => trackView(ctx.world, t)) });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/radio/:id",
    handle: (ctx) => {
      const station = findStation(ctx);
      station.tune = parseBody(C.RadioTune, ctx.body);
      return json({ station: stationView(ctx.world, station) });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/radio/:id",
    handle: ({ world, userId, params }) => {
      const u = world.user(userId);
      const before = u.stations.length;
      u.stations = u.stations.filter((s) => s.id !== params.id);
      return json({ deleted: u.stations.length < before });
    },
  },
  {
    method: "POST",
    path: "/api/v1/analytics/plays",
    handle: ({ world, userId, body }) => {
      const entry = parseBody(C.PlayLogEntry, body);
      const t = world.track(entry.trackId);
      if (t && !entry.isInitialLog) {
        world.plays.push({
          id: world.nextId(0x31),
          userId,
          trackId: t.id,
          startedAtMs: entry.startedAtMs,
          msPlayed: entry.msPlayed,
          skipped: entry.wasSkipped,
          contextType: entry.contextType,
        });
      }
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/me/now-playing",
    handle: ({ world, userId, body }) => {
      const report = parseBody(C.PresenceReport, body);
      const t = report.trackId ? world.track(report.trackId) : undefined;
      if (report.trackId && !t) fail(404, "not_found", "The track was not found.");
      world.user(userId).presence = t
        ? { trackId: t.id, positionMs: report.positionMs, durationMs: report.durationMs, isPlaying: report.isPlaying, reportedAtMs: world.now() }
        : null;
      world.events.emit("presence", { userId });
      return json({ ok: true });
    },
  },
];
