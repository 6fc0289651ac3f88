// Following an artist: the library changes at once, the service is asked, and a refusal puts
// the library back exactly as it was, side-bar order included.
import { stripCatalogPrefix } from "@/api";
import { useUIStore } from "@/features/notify";
import { toggleFollowArtistAction, writeFailureMessage } from "../actions";
import { useLibraryStore, type LibraryArtistEntry } from "../libraryStore";

export const followFailedMessage = "Failed to update follow status.";
export const followErrorMessage = "An error occurred.";

/** Whether a library artist is this artist: the same id without its prefix, or the same name. */
export function isSameArtist(artist: { id: string; name: string }, artistId: string, artistName: string): boolean {
  if (stripCatalogPrefix(artist.id, "artist") === stripCatalogPrefix(artistId, "artist")) return true;
  const name = artistName.trim();
  return name !== "" && artist.name.trim().toLowerCase() === name.toLowerCase();
}

export interface FollowChange {
  artistId: string;
  artistName: string;
  imageUrl: string | null;
  /** The state before the click. */
  isFollowing: boolean;
}

/** Follows or unfollows; resolves to the state that holds afterwards. */
export async function changeArtistFollow(change: FollowChange): Promise<boolean> {
  const { artistId, artistName, imageUrl, isFollowing } = change;
  const library = useLibraryStore.getState();
  const previousOrder = library.sidebarOrder;
  // Only a catalogue prefix is cut: an artist known by name alone has the name as its id, and a
  // name may hold colons of its own ("A: B").
  const bare = stripCatalogPrefix(artistId, "artist");
  let removed: LibraryArtistEntry[] = [];
  let added: LibraryArtistEntry | null = null;

  if (isFollowing) {
    removed = library.artists.filter((artist) => isSameArtist(artist, artistId, artistName));
    useLibraryStore.setState({ artists: library.artists.filter((artist) => !removed.includes(artist)) });
    if (previousOrder) {
      const dropped = new Set([`artist:${artistId}`, `artist:${bare}`, ...removed.map((artist) => `artist:${artist.id}`)]);
      library.setSidebarOrder(previousOrder.filter((key) => !dropped.has(key)));
    }
  } else if (!library.artists.some((artist) => isSameArtist(artist, artistId, artistName))) {
    added = { id: bare, name: artistName, imageUrl: imageUrl ?? "", isPinned: false };
    library.addArtist(added);
    if (previousOrder) {
      const key = `artist:${bare}`;
      library.setSidebarOrder([key, ...previousOrder.filter((entry) => entry !== key)]);
    }
  }

  let message: string | null = null;
  try {
    const result = await toggleFollowArtistAction({ artistId, artistName, imageUrl, isFollowing });
    if (!result.ok) message = writeFailureMessage(result, followFailedMessage);
  } catch {
    message = followErrorMessage;
  }
  if (message === null) return !isFollowing;

  // Undo only this change, so that a snapshot that arrived meanwhile is kept.
  const now = useLibraryStore.getState();
  if (removed.length > 0) useLibraryStore.setState({ artists: [...removed.filter((artist) => !now.artists.includes(artist)), ...now.artists] });
  if (added) useLibraryStore.setState({ artists: now.artists.filter((artist) => artist !== added) });
  if (now.sidebarOrder !== previousOrder) now.setSidebarOrder(previousOrder);
  useUIStore.getState().showError(message);
  return isFollowing;
}
