import { useEffect, useRef } from "react";
import type { TrackView } from "@/api";
import { useUIStore } from "@/features/notify";
import { useDownloadState } from "../hooks/useDownloadState";
import { collectionDoneFraction, collectionDownloadStatus, hasId, type CollectionKind } from "../offlineIndex";
import { getDownloadManager } from "../offlineStore";
import { DownloadedIcon, DownloadIcon, DownloadProgressRing } from "@/design";

export interface DownloadCollectionButtonProps {
  collectionKey: string;
  kind: CollectionKind;
  title: string;
  artworkUrl: string | null;
  /** The collection's songs in the order its screen shows them. */
  tracks: readonly TrackView[];
}

const looks = {
  none: { label: (title: string) => `Download ${title}`, tooltip: "Download" },
  partial: { label: (title: string) => `Downloading ${title}. Click to cancel.`, tooltip: "Downloading" },
  done: { label: (title: string) => `Remove download of ${title}`, tooltip: "Remove download" },
} as const;

/** Downloads or removes a whole album, playlist or Liked Songs, and keeps a stored one in step with its source. */
export function DownloadCollectionButton({ collectionKey, kind, title, artworkUrl, tracks }: DownloadCollectionButtonProps) {
  const status = useDownloadState((state) => collectionDownloadStatus(state.index, collectionKey));
  const fraction = useDownloadState((state) => collectionDoneFraction(state.index, collectionKey));
  const signature = tracks.map((track) => track.id).join("|");
  const stored = status !== "none";
  const latestTracks = useRef(tracks);
  latestTracks.current = tracks;

  // A stored collection follows its source: opening it after it changed elsewhere
  // downloads the songs that joined and lets go of those that left.
  useEffect(() => {
    const current = latestTracks.current;
    if (!stored || current.length === 0) return;
    const manager = getDownloadManager();
    const { collections } = manager.store.getState().index;
    if (hasId(collections, collectionKey) && collections[collectionKey].trackIds.join("|") === signature) return;
    void manager.refreshCollection(collectionKey, current);
  }, [collectionKey, signature, stored]);

  const onClick = () => {
    const manager = getDownloadManager();
    const { showToast } = useUIStore.getState();
    if (status === "none") {
      manager.downloadCollection({ key: collectionKey, kind, title, artworkUrl, trackIds: [] }, tracks);
      showToast(`Downloading ${title}`);
    } else {
      void manager.removeCollection(collectionKey);
      showToast(`Removed ${title} from downloads`);
    }
  };

  const look = looks[status];
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={tracks.length === 0}
      aria-label={look.label(title)}
      title={look.tooltip}
      className="inline-flex size-10 items-center justify-center rounded-full text-textMuted transition-colors hover:text-textBase focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand disabled:cursor-not-allowed disabled:opacity-40"
    >
      {status === "none" && <DownloadIcon />}
      {status === "partial" && <DownloadProgressRing fraction={fraction} />}
      {status === "done" && <DownloadedIcon />}
    </button>
  );
}
