import { inputClassName } from "@/design/FormMessage";

/** The longest name the service keeps for a playlist, counted after trimming. */
export const playlistNameLimit = 120;

export const playlistNameLimitMessage = `Names can be at most ${playlistNameLimit} characters.`;

/** Whether a playlist name can be saved: not blank, and within the service's limit. */
export function playlistNameFits(name: string): boolean {
  const trimmed = name.trim();
  return trimmed !== "" && trimmed.length <= playlistNameLimit;
}

/**
 * The name field of the playlist dialogs. It takes no more than the service keeps, and says so
 * once the name reaches the limit: a longer one would come back refused with no reason given.
 * The name keeps its own writing direction (a right-to-left name stays so).
 */
export function PlaylistNameField({ value, onChange, autoFocus = false }: { value: string; onChange: (name: string) => void; autoFocus?: boolean }) {
  const atLimit = value.trim().length >= playlistNameLimit;
  return (
    <div className="flex flex-col gap-1">
      <input
        aria-label="Name"
        aria-describedby={atLimit ? "playlist-name-limit" : undefined}
        className={inputClassName()}
        placeholder="Add a name"
        dir="auto"
        maxLength={playlistNameLimit}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        data-autofocus={autoFocus || undefined}
      />
      {atLimit && (
        <p id="playlist-name-limit" role="status" className="text-xs text-textMuted">
          {playlistNameLimitMessage}
        </p>
      )}
    </div>
  );
}
