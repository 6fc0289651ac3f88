import { Disc, ListPlus, User } from "lucide-react";
import type { TrackView } from "@/api";
import { ContextMenu, MediaCard, useAppNavigate, useContextMenu, type ContextMenuItem } from "@/design";
import { addToPlaylistMenuItem } from "@/features/library";
import { canControl, entityPath, getPlayer, usePlayer } from "@/features/songs";

/** A card for one song with its own menu: add to a playlist or the queue, go to its artist or album. */
export function TrackCard({ track, contextTracks, contextLabel }: { track: TrackView; contextTracks: TrackView[]; contextLabel: string | null }) {
  const isActive = usePlayer((state) => state.nowPlaying?.id === track.id);
  const mayControl = usePlayer(canControl);
  const navigate = useAppNavigate();
  const menu = useContextMenu();

  const items = (): ContextMenuItem[] => {
    const artists = track.artists;
    const goToArtist = (id: string) => navigate.push(entityPath("artist", id));
    return [
      addToPlaylistMenuItem(() => [track]),
      { id: "add-to-queue", label: "Add to queue", icon: ListPlus, onSelect: () => getPlayer().addToQueue(track, "user") },
      artists.length > 1
        ? {
            id: "go-to-artist",
            label: "Go to artist",
            icon: User,
            subItems: artists.map((artist) => ({ id: `artist-${artist.id}`, label: artist.name, onSelect: () => goToArtist(artist.id) })),
          }
        : {
            id: "go-to-artist",
            label: "Go to artist",
            icon: User,
            disabled: artists.length === 0,
            onSelect: () => {
              if (artists[0]) goToArtist(artists[0].id);
            },
          },
      {
        id: "go-to-album",
        label: "Go to album",
        icon: Disc,
        disabled: !track.albumId,
        onSelect: () => {
          if (track.albumId) navigate.push(entityPath("album", track.albumId));
        },
      },
    ];
  };

  return (
    <>
      <MediaCard
        href={entityPath("track", track.id)}
        title={track.title}
        subtitle={track.artists.map((artist) => artist.name).join(", ")}
        artworkUrl={track.artworkUrl}
        isActive={isActive}
        onRequestMenu={(event) => menu.open(event, items())}
        onPlay={
          mayControl
            ? () => getPlayer().playTrack(track, { contextTracks, context: { type: "queue", id: null, label: contextLabel } })
            : undefined
        }
      />
      <ContextMenu state={menu.state} onClose={menu.close} />
    </>
  );
}
