import { useQuery } from "@tanstack/react-query";
import { Music2 } from "lucide-react";
import { useEffect, useMemo, useState, type CSSProperties } from "react";
import { useSearchParams } from "react-router";
import type { SearchHit, SearchResponse } from "@/api/contracts";
import { AppLink, CardGridSkeleton, Skeleton, TrackListSkeleton } from "@/design";
import { entityTint } from "@/design/artwork/entityTint";
import { entityPath, trackNumberWidth, TrackRow, useCanControlPlayback, usePlayTrackById } from "@/features/songs";
import { genresQuery } from "../api/genres";
import { boundQuery } from "../api/search";
import { Artwork } from "../components/Artwork";
import { EntityCard } from "@/features/library";
import { OfflineNotice } from "../components/OfflineNotice";
import { PlayButton } from "../components/PlayButton";
import { focusRing } from "../components/styles";
import { useOnline } from "../hooks/useOnline";
import { minimumQueryLength, useSearch } from "../hooks/useSearch";
import { useInAppPath } from "../links";
import { hitSubtitle, hitTrackView } from "../quickSearch";

export type SearchFilter = "all" | "songs" | "artists" | "albums" | "playlists";

const filterLabels: Record<SearchFilter, string> = { all: "All", songs: "Songs", artists: "Artists", albums: "Albums", playlists: "Playlists" };
const filterLists = { songs: "tracks", artists: "artists", albums: "albums", playlists: "playlists" } as const;
export const songsUnderAll = 10;
export const cardsUnderAll = 5;

const hasResults = (answer: SearchResponse) =>
  answer.topResult !== null || answer.tracks.length + answer.artists.length + answer.albums.length + answer.playlists.length > 0;

/** A titled part of the screen; the heading names it for assistive technology. */
function Titled({ id, title, large = false, className = "gap-3", children }: { id: string; title: string; large?: boolean; className?: string; children: React.ReactNode }) {
  return (
    <section aria-labelledby={id} className={`flex min-w-0 flex-col ${className}`}>
      <h2 id={id} className={`${large ? "text-2xl" : "text-xl"} font-bold`}>
        {title}
      </h2>
      {children}
    </section>
  );
}

function HitLink({ hit, className, children }: { hit: SearchHit; className: string; children: React.ReactNode }) {
  const path = useInAppPath()(hit.href);
  return path ? (
    <AppLink href={path} className={`${className} ${focusRing}`}>
      {children}
    </AppLink>
  ) : (
    <span className={className}>{children}</span>
  );
}

function TopResult({ hit }: { hit: SearchHit }) {
  const { play, isLoading, errorMessage } = usePlayTrackById();
  const canControl = useCanControlPlayback();
  const playable = hit.entityType === "track" && hit.isPlayable && canControl;
  return (
    <Titled id="search-top-result" title="Top result">
      <div className="group relative flex flex-col gap-4 rounded-2xl bg-white/6 p-5 transition-colors hover:bg-white/10">
        <Artwork url={hit.artworkUrl} size={92} round={hit.entityType === "artist"} icon={hit.entityType === "track" ? "note" : hit.entityType} className="w-23 shadow-lg" />
        <HitLink hit={hit} className="block max-w-full truncate rounded text-3xl font-bold tracking-tight after:absolute after:inset-0 after:content-['']">
          {hit.title}
        </HitLink>
        <p className="text-sm text-textMuted">{hitSubtitle(hit)}</p>
        {playable && (
          <PlayButton
            label={`Play ${hit.title}`}
            busy={isLoading}
            onClick={() => void play(hit.providerId, { type: "search", id: null, label: hit.title })}
            className="absolute right-5 bottom-5 z-10"
          />
        )}
      </div>
      {errorMessage && <p role="status" className="text-sm text-negative">{errorMessage}</p>}
    </Titled>
  );
}

function Songs({ hits, query, limit }: { hits: SearchHit[]; query: string; limit: number | null }) {
  const [expanded, setExpanded] = useState(false);
  const { play } = usePlayTrackById();
  const playable = useMemo(() => hits.filter((hit) => hit.isPlayable).map(hitTrackView), [hits]);
  const context = { type: "search" as const, id: null, label: query };
  const shown = limit !== null && !expanded ? hits.slice(0, limit) : hits;
  return (
    <Titled id="search-songs" title="Songs">
      <div role="grid" aria-label="Songs" className="flex flex-col" style={{ "--track-number-width": trackNumberWidth(shown.length) } as CSSProperties}>
        {shown.map((hit, index) => (
          <TrackRow
            key={hit.id}
            index={index}
            track={hitTrackView(hit)}
            contextTracks={playable}
            variant="compact"
            showArtwork
            isUnavailable={!hit.isPlayable}
            playbackContext={context}
            onPlay={hit.isPlayable ? () => void play(hit.providerId, context) : undefined}
          />
        ))}
      </div>
      {limit !== null && hits.length > limit && (
        <button type="button" onClick={() => setExpanded((value) => !value)} className={`self-start rounded text-sm font-semibold text-textMuted hover:text-textBase ${focusRing}`}>
          {expanded ? "Show less" : "See more"}
        </button>
      )}
    </Titled>
  );
}

type CardHit = SearchHit & { entityType: "artist" | "album" | "playlist" };
const isCardHit = (hit: SearchHit): hit is CardHit => hit.entityType === "artist" || hit.entityType === "album" || hit.entityType === "playlist";

function CardGrid({ title, hits, limit }: { title: string; hits: SearchHit[]; limit: number | null }) {
  const inAppPath = useInAppPath();
  const id = `search-${title.toLowerCase()}`;
  return (
    <Titled id={id} title={title}>
      <div className="grid grid-cols-[repeat(auto-fill,minmax(160px,1fr))] gap-4">
        {(limit === null ? hits : hits.slice(0, limit)).filter(isCardHit).map((hit) => (
          <EntityCard
            key={hit.id}
            kind={hit.entityType}
            entityId={hit.providerId}
            href={inAppPath(hit.href) ?? entityPath(hit.entityType, hit.providerId)}
            title={hit.title}
            subtitle={hit.subtitle || hitSubtitle(hit)}
            artworkUrl={hit.artworkUrl}
            shape={hit.entityType === "artist" ? "circle" : "square"}
            className="w-full min-w-0"
          />
        ))}
      </div>
    </Titled>
  );
}

function BrowseAll() {
  const { data: genres = [], isPending } = useQuery(genresQuery);
  if (isPending) {
    return (
      <div role="status" aria-busy="true" aria-label="Loading">
        <CardGridSkeleton count={8} />
      </div>
    );
  }
  if (genres.length === 0) return null;
  return (
    <Titled id="search-browse-all" title="Browse all" large className="gap-4">
      <ul className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-4">
        {genres.map((genre) => (
          <li key={genre.slug}>
            <AppLink
              href={entityPath("genre", genre.slug)}
              style={{ backgroundColor: entityTint(genre.slug) }}
              className={`on-media group relative block aspect-square overflow-hidden rounded-2xl p-4 text-xl font-bold text-[#fff] ${focusRing}`}
            >
              {genre.name}
              {genre.artworkUrl && (
                <Artwork url={genre.artworkUrl} size={112} className="absolute -right-4 -bottom-2 w-28 rotate-25 shadow-xl transition-transform group-hover:rotate-20" />
              )}
            </AppLink>
          </li>
        ))}
      </ul>
    </Titled>
  );
}

/** While the first answer of a query is on its way: a top-result card and five songs, then five cards. */
function SearchSkeleton() {
  return (
    <div aria-hidden className="flex flex-col gap-6">
      <div className="grid gap-6 lg:grid-cols-2">
        <Skeleton className="h-56 rounded-2xl" />
        <TrackListSkeleton count={5} />
      </div>
      <CardGridSkeleton count={5} />
    </div>
  );
}

function Results({ answer, dimmed }: { answer: SearchResponse; dimmed: boolean }) {
  // Each answer mounts these afresh (see answerKey): the filter starts on "All" and the
  // song list collapsed. A filter whose list is empty falls back to "All".
  const [filter, setFilter] = useState<SearchFilter>("all");
  const available = (["songs", "artists", "albums", "playlists"] as const).filter((key) => answer[filterLists[key]].length > 0);
  const shown: SearchFilter = filter === "all" || available.includes(filter) ? filter : "all";
  const all = shown === "all";
  const section = (key: Exclude<SearchFilter, "all">) => {
    const hits = answer[filterLists[key]];
    if (hits.length === 0 || (!all && shown !== key)) return null;
    if (key === "songs") return <Songs key={key} hits={hits} query={answer.query} limit={all ? songsUnderAll : null} />;
    return <CardGrid key={key} title={filterLabels[key]} hits={hits} limit={all ? cardsUnderAll : null} />;
  };
  const top = all && answer.topResult;
  return (
    <div className={`flex flex-col gap-8 transition-opacity ${dimmed ? "opacity-60" : ""}`}>
      <div role="group" aria-label="Filter results" className="flex flex-wrap gap-2">
        {(["all", ...available] as SearchFilter[]).map((key) => (
          <button
            key={key}
            type="button"
            aria-pressed={shown === key}
            onClick={() => setFilter(key)}
            className={`rounded-full px-4 py-1.5 text-sm font-semibold ${shown === key ? "bg-textBase text-black" : "bg-white/8 hover:bg-white/15"} ${focusRing}`}
          >
            {filterLabels[key]}
          </button>
        ))}
      </div>
      {top ? (
        <div className="grid grid-cols-1 gap-8 xl:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
          <TopResult hit={top} />
          {section("songs")}
        </div>
      ) : (
        section("songs")
      )}
      {section("artists")}
      {section("albums")}
      {section("playlists")}
    </div>
  );
}

const answerKeys = new WeakMap<SearchResponse, number>();
let lastAnswerKey = 0;

/** A number of its own for each answer object. */
function answerKey(answer: SearchResponse): number {
  let key = answerKeys.get(answer);
  if (key === undefined) {
    key = ++lastAnswerKey;
    answerKeys.set(answer, key);
  }
  return key;
}

export function SearchScreen() {
  const [params] = useSearchParams();
  const q = boundQuery(params.get("q") ?? "");
  const { query, setQuery, response, status, errorMessage, retryAfterSeconds, retry } = useSearch(q, 0);
  const online = useOnline();

  useEffect(() => setQuery(q), [q, setQuery]);

  const busy = status === "loading" || status === "debouncing";
  const short = query.trim().length < minimumQueryLength;
  const results = hasResults(response);

  return (
    <div className="flex flex-col gap-6 px-6 py-8">
      <h1 className="sr-only">{short ? "Browse" : `Search results for ${query.trim()}`}</h1>
      {!online && <OfflineNotice>You're offline. Search comes back with the connection.</OfflineNotice>}
      {response.degradedProviders.length > 0 && !busy && (
        <p role="status" className="animate-pulse text-sm text-warning [animation-iteration-count:1] motion-reduce:animate-none">
          Some sources are slow right now. Showing everything else.
        </p>
      )}
      <p role="status" aria-live="polite" className="sr-only">
        {busy ? "Searching..." : ""}
      </p>
      {status === "error" && (
        <div role="alert" className="flex flex-wrap items-center gap-3 rounded-xl bg-negative/10 px-4 py-3 text-sm text-negative in-data-[theme=light]:text-[#b3263a]">
          <span>{errorMessage}</span>
          {retryAfterSeconds !== null && <span className="font-semibold tabular-nums">{retryAfterSeconds}s</span>}
          <button type="button" onClick={retry} className="focus-ring ml-auto rounded-full bg-textBase px-4 py-1.5 text-sm font-semibold text-black">
            Try again
          </button>
        </div>
      )}
      {status === "idle" && short && <BrowseAll />}
      {busy && !results && !short && <SearchSkeleton />}
      {status !== "error" && !short && results && <Results key={answerKey(response)} answer={response} dimmed={busy} />}
      {status === "ready" && !results && (
        <div className="flex flex-col items-center gap-2 py-16 text-center">
          <Music2 aria-hidden className="size-10 text-textMuted" />
          <p className="text-xl font-bold">No results found for “{response.query}”</p>
          <p className="text-sm text-textMuted">Check the spelling, or try a different artist, song, or album.</p>
        </div>
      )}
    </div>
  );
}
