// The now-playing report of this page. No reporter runs yet, so there is nothing to clear.

export const presenceClearTimeoutMs = 800;

/** Clears this page's now-playing report; resolves when done, or after 800 ms at the latest. */
export async function clearPresence(): Promise<void> {}
