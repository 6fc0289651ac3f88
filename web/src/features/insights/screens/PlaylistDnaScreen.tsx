import { useEffect, useMemo, useState } from "react";
import { useParams } from "react-router";
import { ChevronLeft, Play, Radio } from "lucide-react";
import { isSameTrack, ownTrackKey, resolveArtworkUrl } from "@/api";
import type { Mood, PlaylistDnaResponse, PlaylistDnaTrack } from "@/api/contracts";
import { AppLink, Skeleton, cn, countNoun, formatCount } from "@/design";
import { getPlayer, playlistPath, usePlayer } from "@/features/songs";
import { playlistDnaAction, startRadio } from "@/features/browse";
import { formatDuration } from "@/features/player";
import { PlaylistScatter } from "../components/PlaylistScatter";
import { ArtistAvatar, Card, focusRing, namedTrackView } from "../components/ui";
import { moodStyles } from "../lib/dna";
import { moodColor, playContextIndexes, visibleIndexes, type DnaFilters } from "../lib/scatter";

const moodOrder: Mood[] = ["energetic", "happy", "calm", "melancholic"];
const moodPoints: Record<Mood, [number, number]> = { energetic: [0.85, 0.3], happy: [0.8, 0.8], calm: [0.3, 0.6], melancholic: [0.25, 0.2] };
const noFilters: DnaFilters = { genre: null, mood: null, artist: null };

const dnaTrackView = (t: PlaylistDnaTrack) => namedTrackView(t.id, t);

type DnaState = { status: "loading" } | { status: "missing" } | { status: "ready"; data: PlaylistDnaResponse };

export function PlaylistDnaScreen() {
  const id = useParams().id ?? "";
  const [state, setState] = useState<DnaState>({ status: "loading" });
  useEffect(() => {
    let current = true;
    setState({ status: "loading" });
    void playlistDnaAction(id).then((data) => current && setState(data ? { status: "ready", data } : { status: "missing" }));
    return () => {
      current = false;
    };
  }, [id]);
  if (state.status === "loading") {
    return (
      <div role="status" aria-label="Reading the playlist" className="grid gap-4 px-6 py-8 md:grid-cols-[2fr_1fr]">
        <Skeleton className="h-[420px] animate-pulse motion-reduce:animate-none" />
        <div className="flex flex-col gap-4">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-32" />
          ))}
        </div>
      </div>
    );
  }
  if (state.status === "missing") {
    return (
      <div className="mx-auto max-w-md px-6 py-16 text-center">
        <p className="text-feature font-bold text-textBright">This playlist's DNA isn't available.</p>
        <p className="text-textMuted">It may be private, empty, or no longer exist.</p>
      </div>
    );
  }
  return <PlaylistDnaView id={id} data={state.data} />;
}

function Meter({ label, hint, value }: { label: string; hint: string; value: number }) {
  const pct = Math.round(value * 100);
  return (
    <div className="flex flex-col gap-1" title={hint}>
      <div className="flex justify-between text-caption">
        <span className="text-textBright">{label}</span>
        <span className="text-textMuted">{pct}</span>
      </div>
      <div className="h-1.5 rounded-full bg-white/8" role="meter" aria-label={label} aria-valuenow={pct} aria-valuemin={0} aria-valuemax={100}>
        <div className="h-full rounded-full bg-gradient-to-r from-[#7b6cff] via-[#ff5fa2] to-[#ffd23f] transition-[width] duration-700" style={{ width: `${pct}%` }} />
      </div>
      <span className="text-[11px] text-textMuted">{hint}</span>
    </div>
  );
}

function PlaylistDnaView({ id, data }: { id: string; data: PlaylistDnaResponse }) {
  const [filters, setFilters] = useState<DnaFilters>(noFilters);
  const [selected, setSelected] = useState<number | null>(null);
  const nowPlaying = usePlayer((s) => s.nowPlaying?.id ?? null);
  const { tracks } = data;
  const visible = useMemo(() => visibleIndexes(tracks, filters), [tracks, filters]);
  const filtered = filters.genre !== null || filters.mood !== null || filters.artist !== null;
  const toggle = (key: keyof DnaFilters, value: string) => setFilters((f) => ({ ...f, [key]: f[key] === value ? null : value }));
  const play = (index: number) => {
    const indexes = playContextIndexes(tracks.length, visible, index);
    getPlayer().playTrack(dnaTrackView(tracks[index]), {
      context: { type: "playlist", id: data.playlist.id, label: `${data.playlist.title} · DNA` },
      contextTracks: indexes.map((i) => dnaTrackView(tracks[i])),
    });
  };
  const fan = [...tracks]
    .filter((t) => t.artworkUrl)
    .sort((a, b) => b.plays - a.plays || b.popularity - a.popularity)
    .slice(0, 4);
  const artistCount = data.artists.length >= 12 ? "12+" : String(data.artists.length);
  const pick = selected === null ? null : tracks[selected];
  const chip = (active: boolean) => cn("rounded-full px-3 py-1 text-caption font-semibold", active ? "bg-white text-black" : "bg-white/8 text-textBright hover:bg-white/12", focusRing);

  return (
    <div className="mx-auto flex w-full max-w-7xl flex-col gap-6 px-6 py-8">
      <AppLink href={playlistPath(id)} className={cn("flex items-center gap-1 text-caption font-semibold text-textMuted hover:text-textBright", focusRing)}>
        <ChevronLeft size={16} aria-hidden="true" />
        {data.playlist.title}
      </AppLink>
      <header className="flex flex-wrap items-center gap-8">
        <div className="relative h-48 w-64" aria-hidden="true">
          {fan.map((t, i) => (
            <img
              key={i}
              src={resolveArtworkUrl(t.artworkUrl ?? "", 192)}
              alt=""
              className="absolute left-8 top-0 h-44 w-44 animate-[insight-fade_0.4s_ease-out_both] rounded-xl object-cover shadow-2xl motion-reduce:animate-none"
              style={{ transform: `translateX(${(i - (fan.length - 1) / 2) * 14}px) rotate(${(i - (fan.length - 1) / 2) * 7}deg)`, animationDelay: `${i * 80}ms` }}
            />
          ))}
        </div>
        <div className="flex flex-col gap-2">
          <span className="w-fit rounded-full bg-brand/15 px-3 py-1 text-caption font-semibold text-brand">Playlist DNA</span>
          <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">{data.playlist.title}</h1>
          <p className="text-textMuted">
            {countNoun(tracks.length, "song")} · {countNoun(data.genres.length, "genre")} · {artistCount} {artistCount === "1" ? "artist" : "artists"}
          </p>
          <button type="button" onClick={() => void startRadio("playlist", data.playlist.id)} className={cn("flex w-fit items-center gap-2 rounded-full bg-white/8 px-4 py-2 text-sm font-semibold", focusRing)}>
            <Radio size={16} aria-hidden="true" /> Playlist radio
          </button>
        </div>
      </header>

      <div className="grid gap-6 lg:grid-cols-[2fr_1fr]">
        {/* No wider than its track: the picked song's panel (its row of closest songs, its long
            line) would otherwise widen the column, the map with it, past the window's edge. */}
        <div className="flex min-w-0 flex-col gap-4">
          <div className="flex flex-wrap items-center gap-2" role="toolbar" aria-label="Filters">
            <button type="button" aria-pressed={!filtered} onClick={() => setFilters(noFilters)} className={chip(!filtered)}>
              All
            </button>
            {moodOrder
              .map((mood) => ({ mood, share: data.moods.find((m) => m.mood === mood)?.share ?? 0 }))
              .filter((m) => m.share > 0)
              .map(({ mood, share }) => (
                <button key={mood} type="button" aria-pressed={filters.mood === mood} onClick={() => toggle("mood", mood)} className={chip(filters.mood === mood)}>
                  <span className="mr-1 inline-block h-2 w-2 rounded-full" style={{ background: moodColor(...moodPoints[mood]) }} aria-hidden="true" />
                  {moodStyles[mood].label} {Math.round(share * 100)}%
                </button>
              ))}
            <span className="mx-1 h-5 w-px bg-white/15" aria-hidden="true" />
            {data.genres.slice(0, 6).map((g) => (
              <button key={g.slug} type="button" aria-pressed={filters.genre === g.slug} onClick={() => toggle("genre", g.slug)} className={chip(filters.genre === g.slug)}>
                {g.name}
              </button>
            ))}
          </div>
          <div className="relative h-[460px] rounded-3xl border border-white/8 bg-black/40">
            {/* No overflow clip: the canvas clears its own corners, where a clip would cost each frame dearly. */}
            <PlaylistScatter tracks={tracks} visible={visible} selected={selected} onSelect={setSelected} />
          </div>
          <div className="flex flex-wrap justify-between gap-2 text-caption text-textMuted">
            <span>Drag to turn · scroll to zoom · double-click to reset</span>
            <span>x · energy &nbsp; y · mood &nbsp; z · popularity</span>
          </div>
          {pick ? (
            <Card>
              <div className="flex flex-wrap gap-4">
                {pick.artworkUrl ? <img src={resolveArtworkUrl(pick.artworkUrl, 160)} alt="" className="h-40 w-40 rounded-xl object-cover" /> : null}
                <div className="flex min-w-0 flex-1 flex-col gap-2">
                  <h2 className={cn("text-feature font-bold", nowPlaying !== null && isSameTrack(nowPlaying, ownTrackKey(pick.id)) ? "text-brand" : "text-textBright")}>{pick.title}</h2>
                  <p className="text-textMuted">{pick.artistNames.join(", ")}</p>
                  <p className="text-caption text-textMuted">
                    {moodStyles[pick.mood].label} · energy {Math.round(pick.energy * 100)} · mood {Math.round(pick.valence * 100)} · {formatCount(pick.listeners)}{" "}
                    {pick.listeners === 1 ? "listener" : "listeners"} · you played it {pick.plays}×{pick.estimated ? " · estimated" : ""}
                  </p>
                  <div className="flex gap-2">
                    <button type="button" onClick={() => play(selected!)} className={cn("flex items-center gap-1 rounded-full bg-brand px-4 py-2 text-sm font-semibold text-black", focusRing)}>
                      <Play size={14} aria-hidden="true" /> Play
                    </button>
                    <button type="button" onClick={() => void startRadio("track", pick.id)} className={cn("flex items-center gap-1 rounded-full bg-white/8 px-4 py-2 text-sm", focusRing)}>
                      <Radio size={14} aria-hidden="true" /> Song radio
                    </button>
                  </div>
                </div>
              </div>
              {pick.similar.length > 0 ? (
                <>
                  <h3 className="text-body font-bold text-textBright">Closest in this playlist</h3>
                  <div className="flex gap-3 overflow-x-auto">
                    {pick.similar.map((i) =>
                      tracks[i] ? (
                        <button key={i} type="button" onClick={() => setSelected(i)} className={cn("flex w-28 shrink-0 flex-col gap-1 text-left", focusRing)}>
                          {tracks[i].artworkUrl ? <img src={resolveArtworkUrl(tracks[i].artworkUrl, 96)} alt="" className="h-28 w-28 rounded-lg object-cover" /> : <span className="h-28 w-28 rounded-lg bg-white/8" />}
                          <span className="truncate text-caption text-textBright">{tracks[i].title}</span>
                          <span className="truncate text-[11px] text-textMuted">{tracks[i].artistNames.join(", ")}</span>
                        </button>
                      ) : null,
                    )}
                  </div>
                </>
              ) : null}
            </Card>
          ) : null}
        </div>

        <aside className="flex flex-col gap-4">
          <Card title="What it says">
            {data.insights.length > 0 ? (
              <ul className="list-disc pl-5 text-caption text-textBase">
                {data.insights.map((text, i) => (
                  <li key={i}>{text}</li>
                ))}
              </ul>
            ) : null}
            <Meter label="Energy" hint="From calm to wired" value={data.averages.energy} />
            <Meter label="Mood" hint="From dark to bright" value={data.averages.valence} />
            <Meter label="Popularity" hint="Among Tarvello listeners" value={data.averages.popularity} />
            <Meter label="Variety" hint="Spread across genres and artists" value={data.diversity} />
            <Meter label="Flow" hint="How alike neighbouring songs are" value={data.cohesion} />
          </Card>
          <Card title="Top artists">
            <ul className="flex flex-col gap-1">
              {data.artists.slice(0, 6).map((a) => (
                <li key={a.name}>
                  <button type="button" aria-pressed={filters.artist === a.name} onClick={() => toggle("artist", a.name)} className={cn("flex w-full items-center gap-3 rounded-lg p-1.5 text-left hover:bg-white/6", filters.artist === a.name && "bg-white/10", focusRing)}>
                    <ArtistAvatar name={a.name} imageUrl={a.imageUrl} size={36} />
                    <span className="min-w-0 flex-1">
                      <span className="block truncate text-textBright">{a.name}</span>
                      <span className="block text-caption text-textMuted">
                        {a.count} {a.count === 1 ? "song" : "songs"} · {Math.round(a.share * 100)}%
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </Card>
          {data.genres.length > 0 ? (
            <Card title="Genres">
              <ul className="flex flex-col gap-1">
                {data.genres.slice(0, 8).map((g) => (
                  <li key={g.slug}>
                    <button type="button" aria-pressed={filters.genre === g.slug} onClick={() => toggle("genre", g.slug)} className={cn("flex w-full flex-col gap-1 rounded-lg p-1.5 text-left hover:bg-white/6", focusRing)}>
                      <span className="flex justify-between text-caption">
                        <span className="text-textBright">{g.name}</span>
                        <span className="text-textMuted">{Math.round(g.share * 100)}%</span>
                      </span>
                      <span className="h-1 rounded-full bg-white/8">
                        <span className="block h-full rounded-full bg-brand" style={{ width: `${Math.max(3, g.share * 100)}%` }} />
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            </Card>
          ) : null}
          <Card title={filtered ? `${countNoun(visible.size, "song")} match${visible.size === 1 ? "es" : ""}` : "Songs"}>
            <ol className="flex max-h-[480px] flex-col overflow-y-auto">
              {tracks.map((t, i) =>
                visible.has(i) ? (
                  <li key={`${t.id}-${i}`}>
                    <button
                      type="button"
                      onClick={() => setSelected(i)}
                      onDoubleClick={() => play(i)}
                      aria-current={selected === i || undefined}
                      className={cn("flex w-full items-center gap-3 rounded-lg p-1.5 text-left hover:bg-white/6", selected === i && "bg-white/10", focusRing)}
                    >
                      <span className="h-10 w-10 shrink-0 overflow-hidden rounded-md border-2" style={{ borderColor: moodColor(t.energy, t.valence), background: moodColor(t.energy, t.valence, 0.5) }}>
                        {t.artworkUrl ? <img src={resolveArtworkUrl(t.artworkUrl, 96)} alt="" className="h-full w-full object-cover" /> : null}
                      </span>
                      <span className="min-w-0 flex-1">
                        <span className="block truncate text-textBright">{t.title}</span>
                        <span className="block truncate text-caption text-textMuted">{t.artistNames.join(", ")}</span>
                      </span>
                      <span className="text-caption text-textMuted">{formatDuration(t.durationMs)}</span>
                    </button>
                  </li>
                ) : null,
              )}
            </ol>
          </Card>
        </aside>
      </div>
    </div>
  );
}
