import { ChevronDown, ChevronUp, Heart, History, Loader2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { bareTrackId, ownArtistKeyPrefix, ownTrackKey, resolveArtworkUrl, toTrackView, type TrackView } from "@/api";
import { useLikedTracksQuery } from "../api/likedTracks";
import { useRecentsFirstPageQuery } from "../api/recents";
import { ContextMenu, EmptyState, ErrorPanel, QueryView, useContextMenu } from "@/design";
import { useAuth } from "@/features/auth";
import { EntityHeader, PlayEntityButton, ShuffleEntityButton, TrackListHeader, trackNumberWidth, TrackRow, TrackSortMenu, useSortedTrackOrder, useStoredSort, VirtualTrackRows } from "@/features/songs";
import { loadRecents, type RecentPlay } from "../api/recents";
import { DownloadCollectionButton } from "@/features/offline";
import { collectionLengthText } from "../collectionLength";

// Liked Songs as a playlist, and the listening history day by day.

const likedContext = { type: "liked_songs", id: null, label: "Liked Songs" } as const;
const recentsContext = { type: "playlist", id: "recents", label: "Recently Played" } as const;

export function LikedScreen() {
  const query = useLikedTracksQuery();
  const { user } = useAuth();
  const entries = useMemo(() => query.data?.entries ?? [], [query.data]);
  const tracks = useMemo(() => entries.map((entry) => toTrackView(entry.track)), [entries]);
  const likedAt = useMemo(() => entries.map((entry) => Date.parse(entry.likedAt)), [entries]);
  const [sort, setSort] = useStoredSort("liked-sort", "added");
  const order = useSortedTrackOrder(tracks, likedAt, sort);
  const sorted = useMemo(() => order.map((index) => tracks[index]!), [order, tracks]);
  const menu = useContextMenu();
  const total = query.data?.totalDurationMs ?? 0;
  const ownerName = user?.displayName || "You";

  return (
    <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
      <div className="flex flex-col gap-6 px-4 pb-8 md:px-8">
        <EntityHeader
          tintSeed="liked_songs"
          eyebrow="Playlist"
          title="Liked Songs"
          artworkUrl="/liked-songs.png"
          shape="square"
          meta={[collectionLengthText(tracks.length, total)]}
          ownerSlot={
            <span className="flex items-center gap-2">
              {user?.avatarUrl && <img src={resolveArtworkUrl(user.avatarUrl, 48)} alt="" className="size-6 rounded-full object-cover" />}
              <span className="font-bold">{ownerName}</span>
            </span>
          }
        />
        {tracks.length > 0 && (
          <div className="relative flex items-center gap-4">
            <PlayEntityButton kind="liked" entityId="" entityName="Liked Songs" preloadedTracks={sorted} />
            <ShuffleEntityButton kind="liked" entityId="" entityName="Liked Songs" preloadedTracks={sorted} />
            <DownloadCollectionButton collectionKey="liked" kind="liked" title="Liked Songs" artworkUrl={null} tracks={sorted} />
            {tracks.length > 1 && (
              <div className="ml-auto">
                <TrackSortMenu sort={sort} onChange={setSort} withCustom={false} />
              </div>
            )}
          </div>
        )}
        {tracks.length === 0 ? (
          <EmptyState icon={Heart} title="Songs you like will appear here" description="Save a track anywhere in Tarvello and it lands in this playlist automatically." />
        ) : (
          <div role="grid" aria-label="Liked Songs" aria-rowcount={sorted.length + 1} style={{ "--track-number-width": trackNumberWidth(sorted.length) } as CSSProperties}>
            <TrackListHeader variant="compact" />
            <VirtualTrackRows
              count={sorted.length}
              rowKey={(position) => sorted[position]!.id}
              renderRow={(position) => (
                <TrackRow
                  index={position}
                  track={sorted[position]!}
                  variant="compact"
                  showArtwork
                  albumTitle={sorted[position]!.albumTitle}
                  playbackContext={likedContext}
                  onRequestMenu={(event, items) => menu.open(event, items)}
                />
              )}
            />
          </div>
        )}
        <ContextMenu state={menu.state} onClose={menu.close} />
      </div>
    </QueryView>
  );
}

/** "Today", "Yesterday", or the date ("Mar 4", with the year when it is not this year). */
export function dayHeaderLabel(date: Date, now: Date = new Date()): string {
  const sameDay = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
  if (sameDay(date, now)) return "Today";
  // The calendar day before, found by date parts: a day of 23 or 25 hours is still one day.
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (sameDay(date, yesterday)) return "Yesterday";
  return date.toLocaleDateString("en-US", { month: "short", day: "numeric", ...(date.getFullYear() !== now.getFullYear() ? { year: "numeric" } : {}) });
}

export function historyTrackView(play: RecentPlay): TrackView {
  return {
    id: ownTrackKey(play.providerTrackId),
    title: play.title,
    artists: play.artistNames.map((name) => ({ id: ownArtistKeyPrefix + name, name })),
    albumId: null,
    albumTitle: null,
    artworkUrl: play.artworkUrl,
    durationMs: play.durationMs ?? 0,
    isExplicit: false,
  };
}

const playKey = (play: RecentPlay) => `${dayHeaderLabel(play.startedAt)}-${bareTrackId(play.providerTrackId)}`;

/** Appends a later page, leaving out a song already listed under the same day. */
export function appendHistoryPage(items: readonly RecentPlay[], page: readonly RecentPlay[]): RecentPlay[] {
  const seen = new Set(items.map(playKey));
  const next = [...items];
  for (const play of page) {
    const key = playKey(play);
    if (seen.has(key)) continue;
    seen.add(key);
    next.push(play);
  }
  return next;
}

interface DayGroup {
  header: string;
  items: RecentPlay[];
  start: number;
}

export function groupByDay(items: readonly RecentPlay[]): DayGroup[] {
  const groups: DayGroup[] = [];
  items.forEach((item, index) => {
    const header = dayHeaderLabel(item.startedAt);
    const last = groups.at(-1);
    if (last && last.header === header) last.items.push(item);
    else groups.push({ header, items: [item], start: index });
  });
  return groups;
}

function RecentsDayGroup({ group, views, onMenu }: { group: DayGroup; views: TrackView[]; onMenu: ReturnType<typeof useContextMenu>["open"] }) {
  const [expanded, setExpanded] = useState(true);
  const first = group.items[0]!;
  const thumb = first.artworkUrl ? resolveArtworkUrl(first.artworkUrl.replace("150x150", "50x50")) : null;
  const count = group.items.length;
  return (
    <section aria-label={group.header} className="flex flex-col gap-2">
      <h2 className="text-lg font-bold">{group.header}</h2>
      <button
        type="button"
        aria-expanded={expanded}
        onClick={() => setExpanded(!expanded)}
        className="focus-ring flex items-center gap-3 rounded-lg p-2 text-left hover:bg-white/8"
      >
        {thumb ? <img src={thumb} alt="" className="size-10 rounded object-cover" /> : <span aria-hidden className="size-10 rounded bg-white/8" />}
        <span className="flex-1 text-sm font-semibold">
          {count} {count === 1 ? "song played" : "songs played"}
        </span>
        {expanded ? <ChevronUp aria-hidden size={18} /> : <ChevronDown aria-hidden size={18} />}
      </button>
      {expanded && (
        <div role="grid" aria-label={`Played ${group.header}`} className="flex flex-col" style={{ "--track-number-width": trackNumberWidth(group.start + count) } as CSSProperties}>
          {group.items.map((play, offset) => {
            const index = group.start + offset;
            return (
              <TrackRow
                key={`${play.eventId}-${index}`}
                index={index}
                track={views[index]!}
                variant="compact"
                showArtwork
                contextTracks={views}
                playbackContext={recentsContext}
                onRequestMenu={(event, items) => onMenu(event, items)}
              />
            );
          })}
        </div>
      )}
    </section>
  );
}

export function RecentsHistoryList({ initialItems, initialNextOffset }: { initialItems: RecentPlay[]; initialNextOffset: number | null }) {
  const [items, setItems] = useState(initialItems);
  const [nextOffset, setNextOffset] = useState(initialNextOffset);
  const [loading, setLoading] = useState(false);
  const inFlight = useRef(false);
  const sentinel = useRef<HTMLDivElement>(null);
  const menu = useContextMenu();
  const views = useMemo(() => items.map(historyTrackView), [items]);
  const groups = useMemo(() => groupByDay(items), [items]);

  const loadMore = useCallback(async () => {
    if (inFlight.current || nextOffset === null) return;
    inFlight.current = true;
    setLoading(true);
    const page = await loadRecents({ offset: nextOffset, limit: 30 });
    // A page that could not be read keeps the offset: the next approach of the end tries again.
    if (!page.failed) {
      setItems((current) => appendHistoryPage(current, page.items));
      setNextOffset(page.nextOffset);
    }
    inFlight.current = false;
    setLoading(false);
  }, [nextOffset]);

  useEffect(() => {
    const node = sentinel.current;
    if (!node || nextOffset === null || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && void loadMore(), { rootMargin: "400px" });
    observer.observe(node);
    return () => observer.disconnect();
  }, [nextOffset, loadMore]);

  return (
    <div className="flex flex-col gap-6">
      {groups.map((group) => (
        <div key={`${group.header}-${group.start}`} className="[contain-intrinsic-size:auto_400px] [content-visibility:auto]">
          <RecentsDayGroup group={group} views={views} onMenu={menu.open} />
        </div>
      ))}
      <div ref={sentinel} data-testid="recents-sentinel" />
      {loading ? (
        <p role="status" className="flex items-center gap-2 text-sm text-textMuted">
          <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />
          Loading more…
        </p>
      ) : (
        nextOffset === null && items.length > 0 && <p className="text-sm text-textMuted">You have reached the beginning of your history.</p>
      )}
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}

export function RecentsScreen() {
  const query = useRecentsFirstPageQuery();
  return (
    <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
      <div className="flex flex-col gap-6 px-4 py-6 md:px-8">
        <h1 className="text-3xl font-black tracking-tight">Recently Played</h1>
        {query.data &&
          (query.data.items.length > 0 ? (
            <RecentsHistoryList initialItems={query.data.items} initialNextOffset={query.data.failed ? null : query.data.nextOffset} />
          ) : query.data.failed ? (
            <ErrorPanel message="Your listening history could not be loaded." onRetry={() => void query.refetch()} />
          ) : (
            <EmptyState icon={History} title="Nothing played yet" description="Songs you play show up here, day by day." />
          ))}
      </div>
    </QueryView>
  );
}
