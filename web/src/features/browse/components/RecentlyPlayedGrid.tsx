import { bareTrackId, type TrackView } from "@/api";
import { AppLink, ContextMenu, NowPlayingBars, useAppNavigate, useArtworkColor, useContextMenu } from "@/design";
import { compactTrackMenuItems, entityPath, player, useCanControlPlayback, useNowPlaying } from "@/features/songs";
import { Artwork } from "./Artwork";
import { PlayButton } from "./PlayButton";
import { focusRing } from "./styles";

export const recentTileCount = 7;

/** The hero's colour while its artwork has none (or has not been measured yet). */
export const heroFallbackColor = "#2a2a31";

interface TileProps {
  track: TrackView;
  items: TrackView[];
  contextLabel: string;
  hero: boolean;
}

const artistLine = (track: TrackView) => track.artists.map((artist) => artist.name).join(", ");

/**
 * The hero tile's ground: a gradient from its artwork's own colour. Text on it is always
 * light, so that it reads on the tint in either theme.
 */
function HeroBackground({ artworkUrl, children }: { artworkUrl: string | null; children: React.ReactNode }) {
  const color = useArtworkColor(artworkUrl) ?? heroFallbackColor;
  return (
    <div
      data-hero-color={color}
      style={{ backgroundImage: `linear-gradient(135deg, ${color} 0%, color-mix(in srgb, ${color} 45%, #121214) 100%)` }}
      className="on-media flex h-full items-end gap-4 rounded-3xl p-5 text-[#fff]"
    >
      {children}
    </div>
  );
}

function RecentTile({ track, items, contextLabel, hero }: TileProps) {
  const { currentId, isPlaying } = useNowPlaying();
  const canControl = useCanControlPlayback();
  const menu = useContextMenu();
  const navigate = useAppNavigate();
  const isCurrent = currentId !== null && currentId === bareTrackId(track.id);
  const playingHere = isCurrent && isPlaying;
  const href = entityPath("track", bareTrackId(track.id));

  const onPlay = () => {
    if (isCurrent) {
      if (isPlaying) player.pause();
      else player.resume();
      return;
    }
    player.playTrack(track, { contextTracks: items, context: { type: "album", id: null, label: contextLabel } });
  };

  const button = canControl && (
    <PlayButton
      label={`${playingHere ? "Pause" : "Play"} ${track.title}`}
      playing={playingHere}
      size={hero ? "md" : "sm"}
      onClick={onPlay}
      className={hero || isCurrent ? "" : "opacity-0 group-focus-within:opacity-100 group-hover:opacity-100"}
    />
  );

  return (
    <li onContextMenu={(event) => menu.open(event, compactTrackMenuItems(track, (path) => navigate.push(path)))} className="group">
      {hero ? (
        <HeroBackground artworkUrl={track.artworkUrl}>
          <Artwork url={track.artworkUrl} size={320} eager className="w-27 shadow-xl sm:w-33" />
          <div className="flex min-w-0 flex-1 flex-col gap-1">
            <p className="text-xs font-semibold uppercase tracking-widest text-textMuted">{isCurrent ? "Now playing" : "Jump back in"}</p>
            <AppLink href={href} className={`truncate rounded text-2xl font-bold tracking-tight hover:underline ${focusRing}`}>
              {track.title}
            </AppLink>
            <p className="truncate text-sm text-textMuted">{artistLine(track)}</p>
          </div>
          <div className="flex flex-col items-center gap-2">
            {isCurrent && <NowPlayingBars playing={isPlaying} size="md" />}
            {button}
          </div>
        </HeroBackground>
      ) : (
        <div className="flex h-14 items-center gap-3 overflow-hidden rounded-lg bg-white/6 pr-2 transition-colors group-hover:bg-white/12">
          <Artwork url={track.artworkUrl} size={56} className="h-14 w-14 rounded-none" />
          <div className="min-w-0 flex-1">
            <AppLink href={href} className={`block truncate rounded text-sm font-semibold hover:underline ${isCurrent ? "text-brand" : ""} ${focusRing}`}>
              {track.title}
            </AppLink>
            <p className="truncate text-xs text-textMuted">{artistLine(track)}</p>
          </div>
          {button}
        </div>
      )}
      <ContextMenu state={menu.state} onClose={menu.close} />
    </li>
  );
}

/** The hero tile of the newest play beside up to six smaller tiles; every item is the play context. */
export function RecentlyPlayedGrid({ items, contextLabel }: { items: TrackView[]; contextLabel: string }) {
  const [hero, ...rest] = items;
  if (!hero) return null;
  return (
    <div className="grid gap-4 lg:grid-cols-12">
      <ul aria-label={`${contextLabel}: latest`} className="lg:col-span-5">
        <RecentTile track={hero} items={items} contextLabel={contextLabel} hero />
      </ul>
      <ul aria-label={contextLabel} className="grid content-start gap-2 sm:grid-cols-2 lg:col-span-7">
        {rest.slice(0, recentTileCount - 1).map((track) => (
          <RecentTile key={track.id} track={track} items={items} contextLabel={contextLabel} hero={false} />
        ))}
      </ul>
    </div>
  );
}
