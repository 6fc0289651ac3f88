// The library's part of song rows and the song menu: each song's like, and the playlists of
// "Add to playlist". The app hands it over at start-up with the rest of the rows' services; it is
// also handed over as soon as this module loads, so any page that shows the library's rows has it.
import { setTrackRowServices, type TrackRowServices } from "@/features/songs";
import { addToPlaylistMenuItem } from "./addToPlaylist";
import { useTrackLike } from "./likesStore";

export const librarySongServices: Pick<TrackRowServices, "useTrackLike" | "addToPlaylistItem"> = {
  useTrackLike,
  addToPlaylistItem: (tracks) => addToPlaylistMenuItem(tracks),
};

setTrackRowServices(librarySongServices);
