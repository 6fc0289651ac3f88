// The name and description a playlist's header shows, and the owner's saves of them.
import { useEffect, useRef, useState } from "react";
import { useUIStore } from "@/features/notify";
import { reloadLibrary } from "../libraryStore";
import { renamePlaylistAction } from "../playlistActions";

export const detailsSaveFailedMessage = "Failed to save changes. Please try again.";

export interface PlaylistHeaderText {
  name: string;
  description: string | null;
}

/**
 * The header shows a save at once; a refused one puts back what the service still holds and
 * says so. One save at a time: a later one could otherwise be overtaken by an earlier one's
 * answer, and a failed earlier one would put back a name older than the later save's.
 */
export function usePlaylistDetailsSave(playlistId: string, held: PlaylistHeaderText) {
  const [header, setHeader] = useState<PlaylistHeaderText>(held);
  // What the service last said it holds: a refused save goes back to this, which may be a
  // name that arrived from another device while the save was on its way.
  const latestHeld = useRef<PlaylistHeaderText>(held);
  useEffect(() => {
    latestHeld.current = { name: held.name, description: held.description };
    setHeader(latestHeld.current);
  }, [held.name, held.description]);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  /** `started` runs once the save is under way (not when an earlier one still is). */
  const save = async (name: string, description: string | null, started?: () => void) => {
    if (savingRef.current) return;
    savingRef.current = true;
    started?.();
    setSaving(true);
    setHeader({ name, description });
    const result = await renamePlaylistAction({ playlistId, name, description }).catch(() => ({ ok: false }));
    savingRef.current = false;
    setSaving(false);
    if (result.ok) {
      await reloadLibrary();
      return;
    }
    setHeader(latestHeld.current);
    useUIStore.getState().showError(detailsSaveFailedMessage);
  };

  return { header, saving, save };
}
