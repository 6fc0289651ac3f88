// The side panel about the playing track: its artwork, title and artists, the track's
// actions, its main artist and what comes next.
import { MoreHorizontal, Music } from "lucide-react";
import { Fragment, type ReactNode } from "react";
import { bareTrackId, resolveArtworkUrl } from "@/api";
import { AppLink, cn, ContextMenu, PreloadedImage, Tooltip, useAppNavigate, useContextMenu, useSidePanelStore } from "@/design";
import { entityPath } from "@/features/songs";
import { FollowArtistButton } from "@/features/browse";
import { isSameArtist, useLibraryStore } from "@/features/library";
import { DevicePickerButton, playbackContextLabel, usePlayerStore, type Track } from "@/features/player";
import { monthlyListenersText, realArtistImage, useArtistDetail } from "./artistImages";
import { artistNames, useNextQueueItem } from "./queueTracks";
import { SidePanel } from "./SidePanel";
import { panelMenuItems, TrackActions } from "./trackActions";

export const nowPlayingPanelWidth = 340;
const appIcon = "/marketing/tarvello-icon.png";


function Card({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section aria-label={title} className="overflow-hidden rounded-[14px] bg-white/6">
      <div className="flex items-center justify-between px-4 pt-4">
        <h3 className="text-sm font-bold">{title}</h3>
        {action}
      </div>
      {children}
    </section>
  );
}

function AboutArtistCard({ track }: { track: Track }) {
  const first = track.artists[0] ?? null;
  const detail = useArtistDetail(first?.id ?? null);
  const following = useLibraryStore((s) => (detail ? s.artists.some((artist) => isSameArtist(artist, detail.id, detail.name)) : false));
  if (!detail || !first) return null;
  const image = detail.imageUrl ? (realArtistImage(detail.imageUrl) ? detail.imageUrl.replace("150x150", "500x500") : appIcon) : null;
  return (
    <section aria-label="About the artist" className="relative overflow-hidden rounded-[14px] bg-white/6">
      {image && (
        <>
          <img src={resolveArtworkUrl(image, 1000)} alt="" className="absolute inset-0 size-full object-cover opacity-60" />
          <div className="absolute inset-0 bg-gradient-to-b from-transparent via-black/40 to-black/90" />
        </>
      )}
      <div className="relative flex min-h-56 flex-col justify-end gap-1 p-4">
        <span className="text-sm font-bold">About the artist</span>
        <AppLink href={entityPath("artist", first.id)} className="focus-ring self-start rounded text-lg font-bold hover:underline">
          {detail.name}
        </AppLink>
        <span className="text-sm text-textDim">
          {detail.monthlyListeners !== 0 ? monthlyListenersText(detail.monthlyListeners) : "Artist"}
        </span>
        <div className="mt-2">
          <FollowArtistButton key={detail.id} artistId={detail.id} artistName={detail.name} imageUrl={detail.imageUrl} initialIsFollowing={following} />
        </div>
      </div>
    </section>
  );
}

function NextInQueueCard() {
  const next = useNextQueueItem();
  if (!next) return null;
  const openQueue = () => {
    const ui = useSidePanelStore.getState();
    ui.closeNowPlayingPanel();
    ui.openQueuePanel();
  };
  return (
    <Card
      title="Next in queue"
      action={
        <button type="button" onClick={openQueue} className="focus-ring rounded-full text-xs font-bold text-textMuted hover:text-textBase hover:underline">
          Open Queue
        </button>
      }
    >
      <div className="flex items-center gap-3 p-4">
        {next.track.artworkUrl ? (
          <img src={resolveArtworkUrl(next.track.artworkUrl)} alt="" className="size-12 rounded-md object-cover" />
        ) : (
          <div className="grid size-12 place-items-center rounded-md bg-white/8 text-textMuted">
            <Music size={20} aria-hidden="true" />
          </div>
        )}
        <div className="min-w-0">
          <div className="truncate text-sm font-semibold">{next.track.title}</div>
          <div className="truncate text-xs text-textMuted">{artistNames(next.track)}</div>
        </div>
      </div>
    </Card>
  );
}

function PanelBody({ track }: { track: Track }) {
  const artwork = track.artworkUrl?.replace("50x50", "500x500") ?? null;
  return (
    <div className="flex flex-col gap-4 p-4 pt-0">
      <div className="relative aspect-square w-full overflow-hidden rounded-[14px] bg-white/6">
        {artwork ? (
          <PreloadedImage src={artwork} alt={track.title} className="size-full object-cover" />
        ) : (
          <div className="grid size-full place-items-center text-textMuted">
            <Music size={72} aria-hidden="true" />
          </div>
        )}
      </div>
      <div className="min-w-0">
        <AppLink href={entityPath("track", track.id)} className="focus-ring block truncate rounded text-xl font-bold hover:underline">
          {track.title}
        </AppLink>
        <div className="truncate text-sm text-textMuted">
          {track.artists.map((artist, index) => (
            <Fragment key={`${artist.id}-${index}`}>
              {index > 0 && ", "}
              <AppLink href={entityPath("artist", artist.id)} className="focus-ring rounded hover:text-textBase hover:underline">
                {artist.name}
              </AppLink>
            </Fragment>
          ))}
        </div>
      </div>
      <div className="flex min-w-0">
        <DevicePickerButton variant="chip" placement="down" />
      </div>
      <TrackActions track={track} />
      <AboutArtistCard track={track} />
      <NextInQueueCard />
    </div>
  );
}

export function NowPlayingPanel() {
  const open = useSidePanelStore((s) => s.nowPlayingPanelOpen);
  const track = usePlayerStore((s) => s.nowPlaying);
  const context = usePlayerStore((s) => s.context);
  const navigate = useAppNavigate();
  const menu = useContextMenu();
  const heading = playbackContextLabel(context);
  const title = heading?.title ?? track?.albumTitle ?? "Now Playing View";

  return (
    <SidePanel
      open={open}
      label="Now Playing View"
      width={nowPlayingPanelWidth}
      heading={
        <>
          <div className="truncate text-xs font-semibold text-textMuted">{heading?.eyebrow ?? "Now playing"}</div>
          <h2 className="truncate text-base font-bold text-textBase">{title}</h2>
        </>
      }
      actions={
        <Tooltip content="More options">
          <button
            type="button"
            aria-label="More options"
            aria-haspopup="menu"
            aria-expanded={menu.state !== null}
            onClick={(event) => {
              if (!track) return;
              const box = event.currentTarget.getBoundingClientRect();
              menu.open({ preventDefault: () => event.preventDefault(), clientX: box.left, clientY: box.bottom + 4 }, panelMenuItems(track, navigate.push));
            }}
            className={cn("focus-ring rounded-full p-2 text-textMuted hover:bg-white/10 hover:text-textBase", menu.state && "bg-white/10 text-textBase")}
          >
            <MoreHorizontal size={18} aria-hidden="true" />
          </button>
        </Tooltip>
      }
      closeLabel="Close Now Playing View"
      onClose={() => useSidePanelStore.getState().closeNowPlayingPanel()}
    >
      <div className="min-h-0 flex-1 overflow-y-auto">
        {track ? (
          <PanelBody key={bareTrackId(track.id)} track={track} />
        ) : (
          <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
            <Music size={40} aria-hidden="true" className="text-textMuted" />
            <p className="font-bold">Nothing is playing</p>
            <p className="text-sm text-textMuted">Play a song to see its details here.</p>
          </div>
        )}
      </div>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </SidePanel>
  );
}
