import { Music2, Search } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import {
  ArtworkCanvas,
  CardGridSkeleton,
  CollectionArtwork,
  ContextMenu,
  EmptyState,
  HeroHeaderSkeleton,
  LiquidBackdropView,
  MediaCard,
  MediaPageSkeleton,
  Modal,
  NowPlayingBars,
  PageHeaderSkeleton,
  PageSkeleton,
  pageSkeletonKinds,
  RefreshFailedNotice,
  Section,
  ShelfSkeleton,
  Skeleton,
  StatCardsSkeleton,
  Switch,
  Tooltip,
  TrackListSkeleton,
  useContextMenu,
  useQueryParams,
  type BackdropKind,
} from "@/design";
import * as icons from "@/design/icons";
import { entityTint } from "@/design/artwork/entityTint";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { SpotlightCard } from "@/design/SpotlightCard";
import { useArtworkColor } from "@/design/artwork/useArtworkColor";
import { EntityCard } from "@/features/library";
import { TrackCard } from "@/features/browse";
import { connectPlayer, EntityTrackList } from "@/features/songs";
import { covers, fixturePlaylists, fixtureTracks, greyCover } from "./fixtures";
import { DevicesDemo } from "./devices";
import { galleryPlayer } from "./galleryPlayer";

// The design system on fixture data, for the page tests and for looking at. A test-only page
// (entry.tsx), never part of the application's build. Query parameters: theme (dark | light | none), cards (glass | solid | outline),
// player (floating | docked), background (artwork | gradient | solid | image), blur (px).

connectPlayer(galleryPlayer);

const rootAttributes = ["data-theme", "data-cards", "data-player", "data-background"] as const;

function useGalleryAppearance(params: URLSearchParams) {
  // "none" leaves the root element bare: the style sheet's own defaults, as when signed out.
  const bare = params.get("theme") === "none";
  const theme = params.get("theme") === "light" ? "light" : "dark";
  const cards = params.get("cards") ?? "glass";
  const player = params.get("player") ?? "floating";
  const background = (params.get("background") ?? "gradient") as BackdropKind;
  const blur = params.get("blur");
  useEffect(() => {
    const root = document.documentElement;
    if (bare) return;
    root.setAttribute("data-theme", theme);
    root.setAttribute("data-cards", cards);
    root.setAttribute("data-player", player);
    root.setAttribute("data-background", background);
    if (blur) root.style.setProperty("--backdrop-blur", `${Number(blur)}px`);
    return () => {
      for (const name of rootAttributes) root.removeAttribute(name);
      root.style.removeProperty("--backdrop-blur");
    };
  }, [bare, theme, cards, player, background, blur]);
  return { theme, cards, background };
}

function Block({ title, children, id }: { title: string; children: ReactNode; id?: string }) {
  return (
    <section id={id} className="flex flex-col gap-4 border-t border-white/8 pt-6">
      <h2 className="label-uppercase text-textMuted">{title}</h2>
      {children}
    </section>
  );
}

const surfaceTokens = ["base", "elevated", "highlight", "card", "card-alt", "inset", "border-subtle", "border-muted"];
const textTokens = ["ink", "paper", "text", "text-muted", "text-dim", "text-bright", "accent", "accent-bright"];
const neutral = ["50", "100", "200", "300", "400", "500", "600", "700", "800", "900", "950"];

function Swatch({ token, alpha }: { token: string; alpha?: boolean }) {
  return (
    <div className="flex w-24 flex-col gap-1.5">
      <div
        data-token={token}
        className="h-12 rounded-comfortable ring-1 ring-white/10"
        style={{ background: `rgb(var(--tar-${token}) / ${alpha ? `var(--tar-${token}-alpha, 1)` : "1"})` }}
      />
      <span className="truncate text-small text-textMuted">{token}</span>
    </div>
  );
}

function IconGrid() {
  const entries = Object.entries(icons).filter(([name]) => name.endsWith("Icon"));
  return (
    <div className="flex flex-wrap gap-3">
      {entries.map(([name, Icon]) => {
        const Component = Icon as (props: { className?: string; active?: boolean }) => ReactNode;
        return (
          <Tooltip key={name} content={name}>
            <button type="button" aria-label={name} className="liquid-control focus-ring flex h-11 w-11 items-center justify-center rounded-full text-textBase">
              <Component className="h-5 w-5" active={name === "ShuffleIcon" || name === "RepeatIcon" ? true : undefined} />
            </button>
          </Tooltip>
        );
      })}
    </div>
  );
}

function ColourProbe({ url, label }: { url: string; label: string }) {
  const color = useArtworkColor(url);
  return (
    <div className="flex items-center gap-3 rounded-panel p-3" style={{ background: color ?? "rgb(var(--tar-card) / var(--tar-card-alpha, 1))" }}>
      <CollectionArtwork artworkUrl={url} className="h-12 w-12 rounded-subtle" />
      <span className="text-caption text-[#fff]">
        {label}: {color ?? "no tint"}
      </span>
    </div>
  );
}

/** The menu demo; `extraPlaylists` ("menuPlaylists" in the address) lengthens its sub-menu. */
function MenuDemo({ extraPlaylists }: { extraPlaylists: number }) {
  const menu = useContextMenu();
  const [chosen, setChosen] = useState<string | null>(null);
  const playlists = [
    ...fixturePlaylists,
    ...Array.from({ length: extraPlaylists }, (_, i) => ({ id: `extra-${i + 1}`, name: `Playlist ${i + 1}` })),
  ];
  const items = [
    {
      id: "add",
      label: "Add to playlist",
      icon: icons.QueueIcon,
      subItems: playlists.map((p) => ({ id: p.id, label: p.name, onSelect: () => setChosen(p.name) })),
    },
    { id: "queue", label: "Add to queue", onSelect: () => setChosen("Add to queue") },
    { id: "sep", label: "", separator: true },
    { id: "disabled", label: "Go to album", disabled: true },
    { id: "delete", label: "Delete", destructive: true, onSelect: () => setChosen("Delete") },
  ];
  return (
    <div className="flex items-center gap-4">
      <button
        type="button"
        className="liquid-control focus-ring rounded-pill px-4 py-2 text-caption font-semibold"
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          menu.open({ preventDefault: () => event.preventDefault(), clientX: box.left, clientY: box.bottom + 6 }, items);
        }}
      >
        Open menu
      </button>
      <span className="text-caption text-textMuted" data-testid="menu-choice">
        {chosen ?? "Nothing chosen"}
      </span>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}

/** `?tracks=N`: a playlist of N songs alone in a scrolling area, for the list's page tests. */
function LongTrackList({ count }: { count: number }) {
  const tracks = useMemo(
    () =>
      Array.from({ length: count }, (_, index) => {
        const base = fixtureTracks[index % fixtureTracks.length];
        return { ...base, id: `tarvello:track:long-${index + 1}`, title: `Track ${index + 1}` };
      }),
    [count],
  );
  return (
    <div className="liquid-shell h-screen overflow-y-auto" data-testid="gallery">
      <main className="mx-auto flex max-w-[1200px] flex-col gap-4 p-6">
        <h1 className="text-display font-bold text-textBright">Long playlist</h1>
        <EntityTrackList tracks={tracks} contextLabel="Long playlist" variant="playlist" contextId="long" />
      </main>
    </div>
  );
}

export function GalleryScreen() {
  const params = useQueryParams();
  const longList = Number(params.get("tracks") ?? 0);
  if (Number.isInteger(longList) && longList > 0) return <LongTrackList count={longList} />;
  return <DesignGallery params={params} />;
}

function DesignGallery({ params }: { params: URLSearchParams }) {
  const { background } = useGalleryAppearance(params);
  const [modalOpen, setModalOpen] = useState(false);
  const [on, setOn] = useState(true);
  const [invalid, setInvalid] = useState(true);

  return (
    <div className="liquid-shell h-full overflow-y-auto" data-testid="gallery">
      <LiquidBackdropView
        background={background}
        gradientStops={["#07130f", "#0f3b2e", "#1d6b52", "#2f2a6b"]}
        backgroundImageUrl={covers[0]}
        artworkUrl={covers[4]}
      />
      <main className="liquid-main relative mx-auto my-4 flex max-w-[1200px] flex-col gap-8 p-6 md:mx-4 xl:mx-auto">
        <header className="flex flex-col gap-2">
          <p className="label-uppercase text-brand">Tarvello</p>
          <h1 className="text-display font-bold tracking-tight text-textBright">Design gallery</h1>
          <p className="text-caption text-textMuted">Every component, icon, skeleton and card state on fixture data.</p>
        </header>

        <Block title="Colour tokens">
          <div className="flex flex-wrap gap-3">
            {surfaceTokens.map((token) => (
              <Swatch key={token} token={token} alpha />
            ))}
          </div>
          <div className="flex flex-wrap gap-3">
            {textTokens.map((token) => (
              <Swatch key={token} token={token} />
            ))}
          </div>
          <div className="flex flex-wrap gap-3">
            {neutral.map((step) => (
              <Swatch key={step} token={`neutral-${step}`} />
            ))}
          </div>
          <div className="flex flex-wrap gap-2 text-caption">
            <span className="rounded-pill bg-white px-3 py-1 text-black" data-testid="ink-on-paper">white on black</span>
            <span className="rounded-pill bg-negative/15 px-3 py-1 text-negative">negative</span>
            <span className="rounded-pill bg-announcement/15 px-3 py-1 text-announcement">announcement</span>
            <span className="rounded-pill bg-warning/15 px-3 py-1 text-warning">warning</span>
          </div>
        </Block>

        <Block title="Type">
          <p className="text-hero leading-none font-bold">Hero</p>
          <p className="text-display font-bold">Display</p>
          <p className="text-section font-bold">Section title</p>
          <p className="text-feature">Feature text</p>
          <p className="text-body">Body text in Inter, the page&apos;s own face.</p>
          <p className="text-caption text-textMuted">Caption text</p>
          <p className="text-small text-textDim">Small text</p>
        </Block>

        <Block title="Icons and tooltips">
          <IconGrid />
          <div className="flex gap-8 pt-6">
            {(["top", "bottom", "left", "right"] as const).map((side) => (
              <Tooltip key={side} side={side} content={`Tooltip ${side}`}>
                <button type="button" className="liquid-control focus-ring rounded-pill px-4 py-2 text-caption">
                  {side}
                </button>
              </Tooltip>
            ))}
          </div>
        </Block>

        <Block title="Glass surfaces">
          <div className="grid gap-4 md:grid-cols-2">
            <div className="liquid-panel p-5" data-testid="glass-panel">
              <p className="font-semibold">liquid-panel</p>
              <p className="text-caption text-textMuted">The glass recipe with its tint, blur and sheen.</p>
            </div>
            <div className="liquid-sidebar p-5">
              <p className="font-semibold">liquid-sidebar</p>
              <p className="text-caption text-textMuted">No blur, 26 px corners.</p>
            </div>
          </div>
          <div className="liquid-player flex items-center" data-testid="player-bar">
            <CollectionArtwork artworkUrl={covers[1]} className="liquid-player-art h-14 w-14" />
            <div className="min-w-0 flex-1">
              <p className="truncate font-semibold">Glass Harbour</p>
              <p className="truncate text-caption text-textMuted">Mira Stone, The Tide</p>
            </div>
            <div className="liquid-mini-controls flex items-center gap-2">
              <button type="button" aria-label="Shuffle" className="liquid-transport-button flex items-center justify-center rounded-full">
                <icons.ShuffleIcon />
              </button>
              <button type="button" aria-label="Previous" className="liquid-transport-button flex items-center justify-center rounded-full">
                <icons.PreviousIcon />
              </button>
              <button type="button" aria-label="Play" className="liquid-transport-button liquid-play-button flex items-center justify-center rounded-full">
                <icons.PlayIcon />
              </button>
              <button type="button" aria-label="Next" className="liquid-transport-button flex items-center justify-center rounded-full">
                <icons.NextIcon />
              </button>
              <button type="button" aria-label="Repeat" className="liquid-transport-button flex items-center justify-center rounded-full">
                <icons.RepeatIcon />
              </button>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-3">
            <div className="liquid-chrome rounded-[14px] px-4 py-3 text-caption" data-testid="chrome">liquid-chrome</div>
            <button type="button" className="liquid-control focus-ring rounded-pill px-4 py-2 text-caption" data-testid="control">
              liquid-control
            </button>
            <div className="on-media rounded-panel bg-[#1d1f27] px-4 py-3 text-caption text-white" data-testid="on-media">
              on-media stays dark
            </div>
          </div>
        </Block>

        <Block title="Media cards" id="cards">
          <div className="flex flex-wrap gap-4" data-testid="cards">
            <MediaCard href="/album/a1" title="Northern Lights" subtitle="Aurora Vale" artworkUrl={covers[0]} onPlay={() => {}} />
            <MediaCard href="/album/a2" title="Playing now" subtitle="Active card" artworkUrl={covers[1]} onPlay={() => {}} isActive />
            <MediaCard href="/artist/a3" title="Round artist" subtitle="Artist" artworkUrl={covers[2]} shape="circle" onPlay={() => {}} />
            <MediaCard href="/album/a4" title="No play control" subtitle="" artworkUrl={covers[3]} />
            <MediaCard href="/playlist/p1" title="Mosaic of four" subtitle="Playlist" first4Artworks={covers.slice(0, 4)} onPlay={() => {}} />
            <MediaCard href="/playlist/p2" title="Mosaic of three" subtitle="Playlist" first4Artworks={covers.slice(0, 3)} />
            <MediaCard href="/playlist/p3" title="Mosaic of two" subtitle="Playlist" first4Artworks={covers.slice(0, 2)} />
            <MediaCard href="/playlist/p4" title="No artwork" subtitle="Empty playlist" />
          </div>
          <div className="flex flex-wrap gap-4">
            {fixtureTracks.map((track) => (
              <TrackCard key={track.id} track={track} contextTracks={fixtureTracks} contextLabel="Gallery" />
            ))}
            <EntityCard kind="album" entityId="tarvello:album:saved" href="/album/saved" title="Saved Album" subtitle="Album" artworkUrl={covers[3]} />
            <EntityCard kind="artist" entityId="tarvello:artist:x" href="/artist/x" title="Some Artist" subtitle="Artist" artworkUrl={covers[5]} shape="circle" />
          </div>
        </Block>

        <Block title="Menus, dialogs and controls">
          <MenuDemo extraPlaylists={Math.max(0, Math.floor(Number(params.get("menuPlaylists")) || 0))} />
          <div className="flex flex-wrap items-center gap-6">
            <button type="button" className="liquid-control focus-ring rounded-pill px-4 py-2 text-caption font-semibold" onClick={() => setModalOpen(true)}>
              Open dialog
            </button>
            <label className="flex items-center gap-3 text-caption">
              <Switch checked={on} onCheckedChange={setOn} aria-label="Crossfade" /> Crossfade
            </label>
            <label className="flex items-center gap-3 text-caption">
              <Switch checked={false} aria-label="Off" /> Off
            </label>
            <label className="flex items-center gap-3 text-caption text-textMuted">
              <Switch checked disabled aria-label="Disabled" /> Disabled
            </label>
          </div>
          <div className="grid max-w-md gap-3">
            <input className={inputClassName(false)} placeholder="Email address" aria-label="Email address" />
            <input className={inputClassName(invalid)} defaultValue="not-an-email" aria-label="Invalid address" onFocus={() => setInvalid(true)} />
            <FormMessage message="Enter a valid email address." />
            <FormMessage message="Saved. Your changes are live." tone="success" />
          </div>
          <SpotlightCard className="max-w-md p-6">
            <p className="font-semibold">Spotlight card</p>
            <p className="text-caption text-textMuted">A soft light follows the pointer.</p>
          </SpotlightCard>
          <Modal isOpen={modalOpen} onClose={() => setModalOpen(false)} title="Rename playlist">
            <input className={inputClassName(false)} defaultValue="My Playlist #3" aria-label="Playlist name" />
          </Modal>
        </Block>

        <Block title="Blocks">
          <Section title="Section title" description="A short description of what is in here.">
            <EmptyState icon={Music2} title="No songs here yet" description="Tracks appear here once this release has been ingested." />
            <EmptyState icon={Search} title="No results" description="Try another search." compact />
          </Section>
          <div className="flex items-center gap-6 text-caption" data-testid="bars">
            <NowPlayingBars playing />
            <NowPlayingBars playing={false} />
            <span className="text-textBase">
              <NowPlayingBars playing size="md" />
            </span>
          </div>
        </Block>

        <Block title="Artwork colour and tints">
          <div className="grid gap-3 md:grid-cols-3">
            <ColourProbe url={covers[0] ?? ""} label="vivid" />
            <ColourProbe url={greyCover} label="grey" />
            <div className="flex items-center gap-3 rounded-panel p-3" style={{ background: entityTint("Aurora Vale") }}>
              <span className="text-caption text-[#fff]">entity tint of a seed</span>
            </div>
          </div>
          <div className="relative h-32 w-32 overflow-hidden rounded-panel">
            <ArtworkCanvas src={covers[4]} className="h-full w-full" />
          </div>
        </Block>

        <Block title="Skeleton primitives">
          <div className="grid gap-6">
            <Skeleton className="h-6 w-48" />
            <PageHeaderSkeleton />
            <HeroHeaderSkeleton />
            <StatCardsSkeleton />
            <TrackListSkeleton count={3} />
            <CardGridSkeleton count={5} />
            <ShelfSkeleton count={4} />
            <div className="h-[360px] overflow-hidden rounded-panel ring-1 ring-white/8">
              <MediaPageSkeleton shape="circle" />
            </div>
          </div>
        </Block>

        <Block title="Kept content after a failed refresh" id="refresh-failed">
          <div data-testid="refresh-failed">
            <RefreshFailedNotice onRetry={() => undefined} />
            <p className="px-4 py-3 text-sm text-textBase md:px-8">What the screen read before stays below the note.</p>
          </div>
        </Block>

        <Block title="Devices" id="devices">
          <div className="pb-[460px]">
            <DevicesDemo />
          </div>
        </Block>

        <Block title="Page skeletons">
          <div className="grid gap-4 md:grid-cols-2">
            {pageSkeletonKinds.map((kind) => (
              <figure key={kind} className="flex flex-col gap-2">
                <figcaption className="text-small text-textMuted">{kind}</figcaption>
                <div className="pointer-events-none h-[260px] overflow-hidden rounded-panel ring-1 ring-white/8">
                  <div className="origin-top-left scale-50" style={{ width: "200%" }}>
                    <PageSkeleton kind={kind} />
                  </div>
                </div>
              </figure>
            ))}
          </div>
        </Block>
      </main>
    </div>
  );
}
