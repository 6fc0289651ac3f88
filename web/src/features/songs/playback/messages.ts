export const playbackUnavailableMessage = "Playback is unavailable right now.";

export const entityPlayMessages: Readonly<Record<string, string>> = {
  unauthenticated: "Your session expired. Sign in again to keep listening.",
  not_found: "This is no longer available.",
  empty: "There is nothing to play here yet.",
};

export const playErrorMessages: Readonly<Record<string, string>> = {
  unauthenticated: "Your session expired. Sign in again to keep listening.",
  not_found: "That track is no longer available from the provider.",
  not_a_track: "Only songs can be played directly.",
  write_failed: "We could not add that track to your library.",
  empty: "There is nothing to play here yet.",
};

/** The table's text for a reason; any other reason reads as playback being unavailable. */
export function messageFor(table: Readonly<Record<string, string>>, reason: string): string {
  return Object.hasOwn(table, reason) ? (table[reason] ?? playbackUnavailableMessage) : playbackUnavailableMessage;
}
