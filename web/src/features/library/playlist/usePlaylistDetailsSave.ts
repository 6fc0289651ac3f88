// The name and description a playlist's header shows, and the owner's saves of them.
import { useEffect, useRef, useState } from "react";
import { useUIStore } from "@/features/notify";
import { writeFailureMessage } from "../actions";
import { reloadLibrary } from "../libraryStore";
import { publishPlaylistGone } from "../playlistChanges";
import { renamePlaylistAction } from "../playlistActions";

export const detailsSaveFailedMessage = "Failed to save changes. Please try again.";

export interface PlaylistHeaderText {
  name: string;
  description: string | null;
}

/** What the user typed in a save that was refused, and why it was. */
export interface RefusedDetails extends PlaylistHeaderText {
  error: string;
}

/**
 * How a save ended: "saved"; "refused", with what the user typed kept as the draft for another
 * try; "gone", the playlist deleted elsewhere (its screen then leaves it); "busy", not started
 * because an earlier save is still on its way.
 */
export type DetailsSaveOutcome = "saved" | "refused" | "gone" | "busy";

/**
 * The header shows a save at once; a refused one puts back what the service still holds, says
 * so and keeps what the user typed (`draft`) until it is saved or dismissed. One save at a time:
 * a later one could otherwise be overtaken by an earlier one's answer, and a failed earlier one
 * would put back a name older than the later save's.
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
  const [draft, setDraft] = useState<RefusedDetails | null>(null);

  /** `started` runs once the save is under way (not when an earlier one still is). */
  const save = async (name: string, description: string | null, started?: () => void): Promise<DetailsSaveOutcome> => {
    if (savingRef.current) return "busy";
    savingRef.current = true;
    started?.();
    setSaving(true);
    setDraft(null);
    setHeader({ name, description });
    const result = await renamePlaylistAction({ playlistId, name, description }).catch(() => ({ ok: false as const, reason: "internal_error" as const }));
    savingRef.current = false;
    setSaving(false);
    if (result.ok) {
      await reloadLibrary();
      return "saved";
    }
    // Deleted on another device: what a live notice of the delete does, not an offer to try again.
    if (result.reason === "not_found") {
      publishPlaylistGone(playlistId);
      return "gone";
    }
    setHeader(latestHeld.current);
    const error = writeFailureMessage(result, detailsSaveFailedMessage);
    setDraft({ name, description, error });
    useUIStore.getState().showError(error);
    return "refused";
  };

  /** The user closed the dialog without saving: the typed text goes. */
  const dismiss = () => setDraft(null);

  return { header, draft, saving, save, dismiss };
}
