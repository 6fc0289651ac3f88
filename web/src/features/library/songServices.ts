// The library's part of song rows and the song menu: each song's like, and the playlists of
// "Add to playlist". Handed over as soon as the library loads, before any row can draw.
import { setTrackRowServices } from "@/features/songs";
import { addToPlaylistMenuItem } from "./addToPlaylist";
import { useTrackLike } from "./likesStore";

setTrackRowServices({
  useTrackLike,
  addToPlaylistItem: (tracks) => addToPlaylistMenuItem(tracks),
});
