// The full-screen now-playing view: a modal layer over the whole window with the track large
// (artwork, artist picture or synced lyrics), the transport, sharing, the queue, a lyrics card,
// the artist section and the sound settings.
import { AnimatePresence, motion } from "framer-motion";
import { ChevronDown, Heart, Image as ImageIcon, ListMusic, Maximize2, Minimize2, MoreHorizontal, Music, Share2, SlidersHorizontal, User } from "lucide-react";
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { bareTrackId, originUrl, resolveArtworkUrl } from "@/api";
import { ArtworkCanvas, cn, ContextMenu, LyricsIcon, Modal, PreloadedImage, Tooltip, useAppNavigate, useArtworkColor, useContextMenu, useSidePanelStore, type ContextMenuItem } from "@/design";
import { accentRgb, useAppearanceStore } from "@/design/appearance";
import { markOnTint, type Rgb } from "@/design/artwork/artworkColor";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { copyLink, entityPath, trackPath, useTrackLike } from "@/features/songs";
import { useUIStore } from "@/features/notify";
import {
  DevicePickerButton,
  LyricsView,
  playbackContextLabel,
  PlayerControls,
  PlayerVolumeControls,
  ProgressBar,
  SoundSettings,
  usePlaybackState,
  usePlayerStore,
  type Track,
} from "@/features/player";
import { ArtistAbout } from "./ArtistAbout";
import { realArtistImage, useArtistDetail } from "./artistImages";
import { layerAbove, trapTab } from "./focusTrap";
import { setFullScreenViewInPlace } from "./fullScreenCover";
import { QueuePanel } from "./QueuePanel";
import { artistNames, useNextQueueItem } from "./queueTracks";

type StageMode = "artwork" | "artist";

// A short slide: a spring took about a second to settle, each of its frames a repaint of the whole
// window in software.
const slide = { type: "tween", duration: 0.24, ease: [0.32, 0.72, 0, 1] } as const;

function HeaderButton({ label, tooltip, pressed, disabled, onClick, className, children }: {
  label: string;
  tooltip?: string;
  pressed?: boolean;
  disabled?: boolean;
  onClick: (event: React.MouseEvent<HTMLButtonElement>) => void;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div className={cn("flex", className)}>
    <Tooltip content={tooltip ?? label} side="bottom">
      <button
        type="button"
        aria-label={label}
        aria-pressed={pressed}
        disabled={disabled}
        onClick={onClick}
        className={cn(
          "focus-ring grid size-10 place-items-center rounded-full text-textDim transition-colors hover:bg-white/10 hover:text-textBase disabled:cursor-not-allowed disabled:opacity-40",
          pressed && "bg-white/15 text-textBase",
        )}
      >
        {children}
      </button>
    </Tooltip>
    </div>
  );
}

/** Shares the track through the system's sheet when there is one, else copies its link. */
export async function shareTrack(track: Track): Promise<void> {
  const url = originUrl(entityPath("track", bareTrackId(track.id)));
  const text = `${track.title} · ${artistNames(track)}`;
  if (typeof navigator.share === "function") {
    await navigator.share({ title: text, url }).catch(() => undefined);
    return;
  }
  if (await copyToClipboard(url)) useUIStore.getState().showToast("Link copied", "success");
}

/**
 * The liked heart over `tint` (the artwork's colour behind the view, or null over the darkened
 * artwork): the accent, lifted toward white where it would not stand 3:1 from the tint, as a
 * green accent on a green or yellow artwork's colour did not.
 */
function useHeartColour(tint: string | null): string | null {
  const accent = useAppearanceStore((state) => state.value.accent);
  if (tint === null) return null;
  const channels = accentRgb(accent).split(" ").map(Number) as unknown as Rgb;
  return `rgb(${markOnTint(channels, tint).join(" ")})`;
}

function LikeButton({ track, tint }: { track: Track; tint: string | null }) {
  const { isLiked, busy, toggle } = useTrackLike(track.id);
  const heart = useHeartColour(tint);
  const label = isLiked ? "Remove from Liked Songs" : "Save to Liked Songs";
  return (
    <Tooltip content={label}>
      <button
        type="button"
        aria-label={label}
        aria-pressed={isLiked}
        disabled={busy}
        onClick={toggle}
        className="focus-ring grid size-10 place-items-center rounded-full text-textDim hover:text-textBase disabled:opacity-50"
      >
        <Heart
          size={22}
          aria-hidden="true"
          className={cn(isLiked && heart === null && "fill-brandBright text-brandBright")}
          style={isLiked && heart !== null ? { color: heart, fill: heart } : undefined}
        />
      </button>
    </Tooltip>
  );
}

function UpNext({ onOpen }: { onOpen: () => void }) {
  const next = useNextQueueItem();
  if (!next) return null;
  const artwork = next.track.artworkUrl ? resolveArtworkUrl(next.track.artworkUrl, 96) : null;
  return (
    <button
      type="button"
      aria-label={`Up next: ${next.track.title}. Open queue`}
      onClick={onOpen}
      className="focus-ring flex w-full items-center gap-3 rounded-[14px] bg-white/6 p-3 text-left hover:bg-white/10"
    >
      {artwork ? (
        <img src={artwork} alt="" className="size-12 rounded-md object-cover" />
      ) : (
        <span className="grid size-12 place-items-center rounded-md bg-white/8 text-textMuted">
          <Music size={20} aria-hidden="true" />
        </span>
      )}
      <span className="min-w-0">
        <span className="block text-xs font-semibold uppercase tracking-wide text-textMuted">Up next</span>
        <span className="block truncate text-sm font-semibold">{next.track.title}</span>
        <span className="block truncate text-xs text-textMuted">{artistNames(next.track)}</span>
      </span>
    </button>
  );
}

/** Lyrics availability, forgotten with every change of track. */
function useLyricsAvailability(trackId: string | null) {
  const [state, setState] = useState<{ trackId: string | null; available: boolean | null }>({ trackId: null, available: null });
  const available = state.trackId === trackId ? state.available : null;
  return [available, (value: boolean) => setState({ trackId, available: value })] as const;
}

export function NowPlayingView() {
  const { nowPlaying: track, isPlaying, remote } = usePlaybackState();
  const open = usePlayerStore((s) => s.isFullScreen);
  const context = usePlayerStore((s) => s.context);
  const queuePanelOpen = useSidePanelStore((s) => s.queuePanelOpen);
  const navigate = useAppNavigate();
  const menu = useContextMenu();

  const [stageMode, setStageMode] = useState<StageMode>("artwork");
  const [lyricsOpen, setLyricsOpen] = useState(false);
  const [soundOpen, setSoundOpen] = useState(false);
  const trackId = track?.id ?? null;
  const [lyricsAvailable, setLyricsAvailable] = useLyricsAvailability(trackId);

  const firstArtistId = track?.artists[0]?.id ?? null;
  const artistDetail = useArtistDetail(firstArtistId, open && stageMode === "artist");
  const artistImage = stageMode === "artist" ? realArtistImage(artistDetail?.imageUrl) : null;
  const coverColor = useArtworkColor(track?.artworkUrl ?? null);

  const viewRef = useRef<HTMLDivElement>(null);
  const keyState = useRef({ menuOpen: false, soundOpen: false });
  keyState.current = { menuOpen: menu.state !== null, soundOpen };

  const close = () => void usePlayerStore.getState().toggleFullScreen();
  const toggleQueue = () => useSidePanelStore.getState().toggleQueuePanel();

  // Body scroll, focus and the queue panel follow the view's open state.
  useEffect(() => () => setFullScreenViewInPlace(false), []);

  useEffect(() => {
    if (!open) {
      setFullScreenViewInPlace(false);
      document.body.style.overflow = "";
      useSidePanelStore.getState().closeQueuePanel();
      return;
    }
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    document.body.style.overflow = "hidden";
    viewRef.current?.focus({ preventScroll: true });
    return () => {
      if (returnTo?.isConnected) returnTo.focus({ preventScroll: true });
    };
  }, [open]);

  // Escape and Tab belong to the view while it is open, unless a menu or a dialog on top of it has them.
  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const view = viewRef.current;
      if (!view || keyState.current.menuOpen || keyState.current.soundOpen) return;
      // A pop-up of the view (the device menu) is open: its own handler takes the key.
      if (view.querySelector("[aria-haspopup][aria-expanded='true']")) return;
      // A song of the queue panel is lifted from the keyboard: Escape puts it back.
      if (event.key === "Escape" && view.querySelector("[data-lifted]")) return;
      // A menu or dialog drawn outside the view (a queue row's or a similar song's menu, the
      // shortcuts dialog) is on top of it: the key is that layer's.
      if (layerAbove(view)) return;
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        const ui = useSidePanelStore.getState();
        if (ui.queuePanelOpen) ui.closeQueuePanel();
        else void usePlayerStore.getState().toggleFullScreen();
      } else if (event.key === "Tab" && trapTab(event, view)) {
        event.preventDefault();
      }
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [open]);

  const heading = remote
    ? { eyebrow: "Listening on", title: remote.name }
    : (playbackContextLabel(context) ?? { eyebrow: "Now playing", title: "Tarvello" });

  const openMenu = (event: React.MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    event.stopPropagation();
    const sound: ContextMenuItem = { id: "sound", label: "Equalizer & sound", icon: SlidersHorizontal, onSelect: () => setSoundOpen(true) };
    const items: ContextMenuItem[] = track
      ? [
          { id: "add-to-queue", label: "Add to queue", icon: ListMusic, onSelect: () => usePlayerStore.getState().addToQueue(track) },
          {
            id: "view-artist",
            label: "View artist",
            icon: User,
            disabled: track.artists.length === 0,
            onSelect: () => firstArtistId && navigate.push(entityPath("artist", firstArtistId)),
          },
          sound,
          { id: "sep-1", label: "", separator: true },
          {
            id: "copy-link",
            label: "Copy song link",
            onSelect: () => void copyLink(trackPath(track.id)),
          },
          { id: "sep-2", label: "", separator: true },
          { id: "exit-fullscreen", label: "Exit full screen", icon: Minimize2, onSelect: close },
        ]
      : [sound];
    const box = event.currentTarget.getBoundingClientRect();
    menu.open({ preventDefault: () => undefined, clientX: box.left, clientY: box.bottom + 4 }, items);
  };

  const stageImage = artistImage ?? track?.artworkUrl ?? null;
  const tinted = stageMode === "artwork" && coverColor !== null;

  return (
    <>
      <AnimatePresence>
        {open && (
          <motion.div
            key="now-playing-view"
            ref={viewRef}
            role="dialog"
            aria-modal="true"
            aria-label="Now playing"
            tabIndex={-1}
            initial={{ y: "100%" }}
            animate={{ y: 0 }}
            exit={{ y: "100%" }}
            transition={slide}
            onAnimationComplete={() => setFullScreenViewInPlace(usePlayerStore.getState().isFullScreen)}
            // Drawn over the artwork and its colour, so it keeps the dark palette in the light theme too.
            // Its own ground is opaque: the layout's see-through surface let the page show through a
            // song with neither artwork nor colour. Muted text is lighter than elsewhere: it stands
            // on the artwork's colour, where the usual grey lost its contrast.
            className="on-media fixed inset-0 z-[90] flex overflow-hidden bg-[#060607] text-textBase outline-none [--tar-text-muted:224_224_224]!"
          >
            {tinted ? (
              <div aria-hidden="true" data-testid="cover-backdrop" className="absolute inset-0 bg-[var(--cover)]" style={{ "--cover": coverColor } as CSSProperties} />
            ) : (
              <div aria-hidden="true" className="absolute inset-0">
                {/* In the flow of a box placed by its edges: placed itself with a size in
                    percentages, it was laid out and repainted whole with every layout. */}
                <ArtworkCanvas src={stageImage} className="block size-full object-cover" />
                <div className="absolute inset-0 bg-black/60" />
                <div className="absolute inset-0 bg-gradient-to-b from-transparent to-black" />
              </div>
            )}

            <div className="relative min-w-0 flex-1 overflow-y-auto overflow-x-hidden">
              {/* Not a banner: the window's own top bar is the page's one. */}
              <div role="group" aria-label="Player actions" className="sticky top-0 z-10 flex items-center gap-2 bg-gradient-to-b from-black/50 to-transparent px-4 py-3 md:px-8">
                <HeaderButton label="Close player" tooltip="Close" onClick={close} className="md:hidden">
                  <ChevronDown size={22} aria-hidden="true" />
                </HeaderButton>
                <div className="min-w-0 flex-1">
                  <div className="truncate text-xs font-semibold uppercase tracking-wide text-textDim">{heading.eyebrow}</div>
                  <h2 className="truncate text-base font-bold text-textBase">{heading.title}</h2>
                </div>
                <HeaderButton label="Lyrics" tooltip={lyricsOpen ? "Hide lyrics" : "Lyrics"} pressed={lyricsOpen} disabled={!track} onClick={() => setLyricsOpen((value) => !value)}>
                  <LyricsIcon aria-hidden="true" className="size-[18px]" />
                </HeaderButton>
                <HeaderButton
                  label="Show artwork"
                  pressed={!lyricsOpen && stageMode === "artwork"}
                  onClick={() => {
                    setStageMode("artwork");
                    setLyricsOpen(false);
                  }}
                >
                  <ImageIcon size={18} aria-hidden="true" />
                </HeaderButton>
                <HeaderButton
                  label="Show artist image"
                  pressed={!lyricsOpen && stageMode === "artist"}
                  onClick={() => {
                    setStageMode("artist");
                    setLyricsOpen(false);
                  }}
                >
                  <User size={18} aria-hidden="true" />
                </HeaderButton>
                <HeaderButton label="More options" pressed={menu.state !== null} onClick={openMenu}>
                  <MoreHorizontal size={18} aria-hidden="true" />
                </HeaderButton>
                <HeaderButton label="Exit full screen" onClick={close} className="max-md:hidden">
                  <Maximize2 size={18} aria-hidden="true" />
                </HeaderButton>
              </div>

              <div className="mx-auto grid w-full max-w-6xl gap-10 px-4 pb-16 md:grid-cols-[minmax(0,1fr)_minmax(0,26rem)] md:px-8">
                <div className="flex min-h-[50vh] items-start justify-center md:sticky md:top-20 md:self-start">
                  {lyricsOpen && track ? (
                    <div className="h-[70vh] w-full">
                      <LyricsView key={track.id} trackId={track.id} />
                    </div>
                  ) : (
                    <div
                      data-testid="stage"
                      data-paused={track !== null && !isPlaying ? "true" : undefined}
                      className="relative aspect-square w-full max-w-[34rem] overflow-hidden rounded-[20px] bg-white/6 shadow-2xl transition-transform data-[paused=true]:scale-95"
                    >
                      {stageImage ? (
                        <PreloadedImage src={stageImage} alt={track?.title ?? ""} className="size-full object-cover" />
                      ) : (
                        <div data-testid="stage-placeholder" className="grid size-full place-items-center text-textMuted">
                          {stageMode === "artist" ? <User size={96} aria-hidden="true" /> : <Music size={96} aria-hidden="true" />}
                        </div>
                      )}
                    </div>
                  )}
                </div>

                <div className="flex flex-col gap-6 md:pt-10">
                  <section aria-label="Player controls" className="flex flex-col gap-4">
                    <div className="flex items-start gap-3">
                      <div className="min-w-0 flex-1">
                        <h1 className="truncate text-3xl font-bold">{track?.title ?? "Nothing playing"}</h1>
                        <p className="truncate text-textDim">{track ? artistNames(track) : "Pick a track to start"}</p>
                      </div>
                      {track && <LikeButton key={track.id} track={track} tint={tinted ? coverColor : null} />}
                    </div>
                    <ProgressBar remaining />
                    <PlayerControls />
                    <div className="flex items-center gap-2">
                      <DevicePickerButton variant="chip" />
                      <button
                        type="button"
                        disabled={!track}
                        onClick={() => track && void shareTrack(track)}
                        className="focus-ring inline-flex items-center gap-2 rounded-full bg-white/8 px-3 py-1.5 text-sm font-semibold hover:bg-white/12 disabled:opacity-40"
                      >
                        <Share2 size={16} aria-hidden="true" /> Share
                      </button>
                      <button
                        type="button"
                        aria-pressed={queuePanelOpen}
                        onClick={toggleQueue}
                        className={cn(
                          "focus-ring inline-flex items-center gap-2 rounded-full bg-white/8 px-3 py-1.5 text-sm font-semibold hover:bg-white/12",
                          queuePanelOpen && "bg-white/20",
                        )}
                      >
                        <ListMusic size={16} aria-hidden="true" /> Queue
                      </button>
                    </div>
                    <PlayerVolumeControls hideQueue />
                    {!remote && <UpNext onOpen={toggleQueue} />}
                  </section>

                  {track && !lyricsOpen && lyricsAvailable !== false && (
                    <section
                      // The lyrics inside are the region named "Lyrics"; the card has a name of its own.
                      aria-label="Lyrics preview"
                      style={coverColor ? ({ "--cover": coverColor } as CSSProperties) : undefined}
                      className="flex flex-col overflow-hidden rounded-[20px] bg-[var(--cover,rgba(255,255,255,0.06))]"
                    >
                      <div className="flex items-center justify-between px-5 pt-4">
                        <h2 className="font-bold">Lyrics</h2>
                        <Tooltip content="Open lyrics">
                          <button
                            type="button"
                            aria-label="Open lyrics"
                            onClick={() => setLyricsOpen(true)}
                            className="focus-ring grid size-8 place-items-center rounded-full hover:bg-white/10"
                          >
                            <Maximize2 size={16} aria-hidden="true" />
                          </button>
                        </Tooltip>
                      </div>
                      <div className="h-72 px-3 pb-3">
                        <LyricsView key={track.id} trackId={track.id} onAvailability={setLyricsAvailable} />
                      </div>
                    </section>
                  )}

                  {track && track.artists.length > 0 && <ArtistAbout artists={track.artists} trackId={track.id} />}
                </div>
              </div>
            </div>

            <QueuePanel />
            <ContextMenu state={menu.state} onClose={menu.close} />
          </motion.div>
        )}
      </AnimatePresence>
      <Modal isOpen={soundOpen} onClose={() => setSoundOpen(false)} title="Equalizer & sound" className="max-w-[42rem]">
        <div className="max-h-[70vh] overflow-y-auto pr-1">
          <SoundSettings compact />
        </div>
      </Modal>
    </>
  );
}
