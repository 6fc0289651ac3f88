import { Heart, Loader2 } from "lucide-react";
import { useState } from "react";
import { cn } from "@/design";
import { reloadLibrary } from "../libraryStore";
import { toggleSavedPlaylist } from "../playlistActions";

export const saveFailureMessages: Record<string, string> = {
  not_found: "This playlist is no longer available.",
  owner: "You already own this playlist.",
  rate_limited: "Too many changes at once. Try again in a moment.",
  unauthenticated: "Your session expired. Sign in again.",
};

/** The heart of someone else's playlist: saves it to the library or takes it out. */
export function SavePlaylistButton({ playlistId, name, initiallySaved }: { playlistId: string; name: string; initiallySaved: boolean }) {
  const [saved, setSaved] = useState(initiallySaved);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const toggle = async () => {
    if (busy) return;
    const before = saved;
    setSaved(!before);
    setError(null);
    setBusy(true);
    const result = await toggleSavedPlaylist({ playlistId }).catch(() => ({ ok: false as const, reason: "internal_error" }));
    setBusy(false);
    if (!result.ok) {
      setSaved(before);
      setError(saveFailureMessages[result.reason] ?? "That change could not be saved.");
      return;
    }
    // The write has marked the lists and this playlist's page stale already.
    setSaved(result.isSaved);
    await reloadLibrary();
  };
  return (
    <div className="flex flex-col">
      <button
        type="button"
        aria-pressed={saved}
        aria-label={saved ? `Remove ${name} from your library` : `Save ${name} to your library`}
        title={saved ? "Remove from your library" : "Save to your library"}
        onClick={() => void toggle()}
        className="focus-ring grid size-10 place-items-center rounded-full text-textMuted hover:text-textBase"
      >
        {busy ? <Loader2 aria-hidden size={24} className="animate-spin motion-reduce:animate-none" /> : <Heart aria-hidden size={26} className={cn(saved && "text-brand")} fill={saved ? "currentColor" : "none"} />}
      </button>
      {error && (
        <p role="alert" className="text-xs text-negative">
          {error}
        </p>
      )}
    </div>
  );
}
