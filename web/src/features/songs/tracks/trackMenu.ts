// The menu of one song: the rows' right-click menu and the song action bar's "More options".
import { CircleMinus, Disc, Download, Link2, ListEnd, Play, Radio, User } from "lucide-react";
import type { TrackView } from "@/api";
import type { ContextMenuItem } from "@/design";
import { usePlayerStore } from "@/features/player";
import { copyLink } from "../copyLink";
import { albumPath, artistPath, trackPath } from "../paths";
import { trackRowServices, type TrackDownloadState } from "./trackServices";

export interface TrackMenuOptions {
  navigate(path: string): void;
  /** The row's track cannot be played (unavailable, or not downloaded in offline mode). */
  unavailable?: boolean;
  /** The service has no file for the track: it cannot be downloaded either. */
  missing?: boolean;
  /** The download item: the row's download state; leave out for no download item. */
  download?: { state: TrackDownloadState | null } | null;
}

function downloadItem(track: TrackView, state: TrackDownloadState | null, missing: boolean): ContextMenuItem | null {
  const downloads = trackRowServices().downloads;
  if (!downloads) return null;
  const label = state === null ? "Download" : state === "done" ? "Remove download" : "Cancel download";
  return {
    id: "download",
    label,
    icon: state === null ? Download : CircleMinus,
    disabled: missing,
    onSelect: () => (state === null ? downloads.downloadTracks([track]) : downloads.removeTracks([track.id])),
  };
}

export function trackMenuItems(track: TrackView, options: TrackMenuOptions): ContextMenuItem[] {
  const { navigate, unavailable = false, missing = false } = options;
  const player = () => usePlayerStore.getState();
  const artists = track.artists;
  const [onlyArtist] = artists;
  const addToPlaylist = trackRowServices().addToPlaylistItem(() => [track]);
  const items: (ContextMenuItem | null)[] = [
    { id: "playnow", label: "Play now", icon: Play, disabled: unavailable, onSelect: () => player().playNow(track) },
    { ...addToPlaylist, disabled: unavailable || addToPlaylist.disabled },
    { id: "queue", label: "Add to queue", icon: ListEnd, disabled: unavailable, onSelect: () => player().addToQueue(track) },
    options.download ? downloadItem(track, options.download.state, missing) : null,
    { id: "radio", label: "Go to song radio", icon: Radio, onSelect: () => void trackRowServices().startRadio("track", track.id) },
    artists.length === 1 && onlyArtist
      ? { id: "artist", label: "Go to artist", icon: User, onSelect: () => navigate(artistPath(onlyArtist.id)) }
      : {
          id: "artist",
          label: "Go to artist",
          icon: User,
          disabled: artists.length === 0,
          subItems: artists.map((artist, index) => ({ id: `artist-${index}`, label: artist.name, onSelect: () => navigate(artistPath(artist.id)) })),
        },
    {
      id: "album",
      label: "Go to album",
      icon: Disc,
      disabled: track.albumId === null,
      onSelect: () => {
        if (track.albumId !== null) navigate(albumPath(track.albumId));
      },
    },
    {
      id: "copy",
      label: "Copy link to song",
      icon: Link2,
      onSelect: () => void copyLink(trackPath(track.id)),
    },
  ];
  return items.filter((item): item is ContextMenuItem => item !== null);
}

const pick = (items: ContextMenuItem[], ids: readonly string[]) => ids.flatMap((id) => items.filter((item) => item.id === id));

/** The song menu of a tile or a side panel, away from any song list: no download and no radio. */
export function compactTrackMenuItems(track: TrackView, navigate: (path: string) => void): ContextMenuItem[] {
  return pick(trackMenuItems(track, { navigate }), ["playnow", "playlist", "queue", "artist", "album", "copy"]);
}

/** The menu of an upcoming row of the queue: the song is queued already. */
export function queuedTrackMenuItems(track: TrackView, navigate: (path: string) => void): ContextMenuItem[] {
  return pick(trackMenuItems(track, { navigate }), ["playnow", "playlist", "artist", "album", "copy"]);
}
