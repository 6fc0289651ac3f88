import { bareTrackId, type TrackView } from "@/api";
import { AppLink } from "@/design";
import { useMenuActions } from "../hooks/useMenuActions";
import { trackMenuItems } from "../menus";
import { player, useCanControlPlayback, useNowPlaying } from "../playback";
import { Artwork } from "./Artwork";
import { ContextMenu, useContextMenu } from "./ContextMenu";
import { PlayButton } from "./PlayButton";
import { focusRing } from "./styles";

export const recentTileCount = 7;

interface TileProps {
  track: TrackView;
  items: TrackView[];
  contextLabel: string;
  hero: boolean;
}

const artistLine = (track: TrackView) => track.artists.map((artist) => artist.name).join(", ");

function NowPlayingBars({ playing }: { playing: boolean }) {
  return (
    <span role="img" aria-label={playing ? "Now playing" : "Paused"} className="flex h-4 items-end gap-0.5">
      {[0, 1, 2].map((bar) => (
        <span key={bar} className={`w-1 rounded-sm bg-accent ${playing ? "animate-pulse" : ""}`} style={{ height: `${40 + bar * 25}%`, animationDelay: `${bar * 150}ms` }} />
      ))}
    </span>
  );
}

function RecentTile({ track, items, contextLabel, hero }: TileProps) {
  const { currentId, isPlaying } = useNowPlaying();
  const canControl = useCanControlPlayback();
  const menu = useContextMenu();
  const actions = useMenuActions();
  const isCurrent = currentId !== null && currentId === bareTrackId(track.id);
  const playingHere = isCurrent && isPlaying;
  const href = `/track/${encodeURIComponent(bareTrackId(track.id))}`;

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
    <li onContextMenu={(event) => menu.open(event, trackMenuItems(track, actions))} className="group">
      {hero ? (
        <div className="flex h-full items-end gap-4 rounded-3xl bg-gradient-to-br from-[#2a2a31] to-white/4 p-5">
          <Artwork url={track.artworkUrl} size={320} eager className="w-27 shadow-xl sm:w-33" />
          <div className="flex min-w-0 flex-1 flex-col gap-1">
            <p className="text-xs font-semibold uppercase tracking-widest text-textMuted">{isCurrent ? "Now playing" : "Jump back in"}</p>
            <AppLink href={href} className={`truncate rounded text-2xl font-bold tracking-tight hover:underline ${focusRing}`}>
              {track.title}
            </AppLink>
            <p className="truncate text-sm text-textMuted">{artistLine(track)}</p>
          </div>
          <div className="flex flex-col items-center gap-2">
            {isCurrent && <NowPlayingBars playing={isPlaying} />}
            {button}
          </div>
        </div>
      ) : (
        <div className="flex h-14 items-center gap-3 overflow-hidden rounded-lg bg-white/6 pr-2 transition-colors group-hover:bg-white/12">
          <Artwork url={track.artworkUrl} size={56} className="h-14 w-14 rounded-none" />
          <div className="min-w-0 flex-1">
            <AppLink href={href} className={`block truncate rounded text-sm font-semibold hover:underline ${isCurrent ? "text-accent" : ""} ${focusRing}`}>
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
