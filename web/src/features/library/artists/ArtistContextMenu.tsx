import { Copy, Pin, PinOff, Radio, UserCheck, UserPlus } from "lucide-react";
import { cloneElement, useRef, useState, type MouseEvent, type ReactElement } from "react";
import { ContextMenu, useContextMenu, type ContextMenuItem } from "@/design";
import { copyLink, segmentPath, trackRowServices } from "@/features/songs";
import { togglePinArtistAction } from "../actions";
import { changeOptimistically } from "../libraryChanges";
import { useLibraryStore } from "../libraryStore";
import { changeArtistFollow, isSameArtist } from "./follow";

export interface ArtistContextMenuProps {
  artistId: string;
  artistName: string;
  imageUrl: string | null;
  isPinned: boolean;
  trigger?: "contextmenu" | "click";
  /** One element: the menu's handler is added to it, no box around it. */
  children: ReactElement<{ onContextMenu?: (event: MouseEvent) => void; onClick?: (event: MouseEvent) => void }>;
}

export const pinArtistFailedMessage = "Failed to update pin status.";

function setArtistPinned(artistId: string, artistName: string, isPinned: boolean): () => void {
  const apply = (flag: boolean) =>
    useLibraryStore.setState((state) => ({
      artists: state.artists.map((artist) => (isSameArtist(artist, artistId, artistName) ? { ...artist, isPinned: flag } : artist)),
    }));
  apply(isPinned);
  return () => apply(!isPinned);
}

/** The artist menu at the pointer, for the library and the artist screens: follow, pin, radio and link. */
export function ArtistContextMenu({ artistId, artistName, imageUrl, isPinned, trigger = "contextmenu", children }: ArtistContextMenuProps) {
  const menu = useContextMenu();
  const inLibrary = useLibraryStore((state) => state.artists.find((artist) => isSameArtist(artist, artistId, artistName)) ?? null);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const isFollowing = inLibrary !== null;
  const pinned = inLibrary?.isPinned ?? isPinned;

  const guarded = (work: () => Promise<unknown>) => () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    void work().finally(() => {
      running.current = false;
      setBusy(false);
    });
  };

  const items = (): ContextMenuItem[] => [
    {
      id: "follow",
      label: isFollowing ? "Unfollow" : "Follow",
      icon: isFollowing ? UserCheck : UserPlus,
      disabled: busy,
      onSelect: guarded(() => changeArtistFollow({ artistId, artistName, imageUrl, isFollowing })),
    },
    {
      id: "pin",
      label: pinned ? "Unpin artist" : "Pin artist",
      icon: pinned ? PinOff : Pin,
      disabled: busy,
      onSelect: guarded(() =>
        changeOptimistically(
          () => setArtistPinned(artistId, artistName, !pinned),
          () => togglePinArtistAction({ artistId, isPinned: !pinned }),
          pinned ? "Unpinned from Library" : "Pinned to Library",
          pinArtistFailedMessage,
        ),
      ),
    },
    { id: "radio", label: "Go to artist radio", icon: Radio, onSelect: () => void trackRowServices().startRadio("artist", artistId) },
    { id: "copy", label: "Copy link to artist", icon: Copy, onSelect: () => void copyLink(segmentPath("artist", artistId)) },
  ];

  const onOpen = (event: MouseEvent) => {
    event.stopPropagation();
    // A click from the keyboard has no pointer position: the menu opens under the element.
    if (event.detail === 0 && event.currentTarget instanceof HTMLElement) {
      const rect = event.currentTarget.getBoundingClientRect();
      menu.open({ preventDefault: () => event.preventDefault(), clientX: rect.left, clientY: rect.bottom + 4 }, items());
      return;
    }
    menu.open(event, items());
  };
  const handler = trigger === "click" ? { onClick: onOpen } : { onContextMenu: onOpen };
  return (
    <>
      {cloneElement(children, handler)}
      <ContextMenu state={menu.state} onClose={menu.close} />
    </>
  );
}
