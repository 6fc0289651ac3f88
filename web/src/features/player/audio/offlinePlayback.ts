// What the player needs of the offline downloads: the stored copy of a track and the Offline
// Mode setting. The offline feature builds on the player, so the application hands its
// download manager in here rather than the player reaching for it.

export interface OfflinePlayback {
  /** The stored copy's asset URL, by full track id, or null when the track is not stored. */
  playableUri(trackId: string): string | null;
  /** Whether Offline Mode is on: nothing is streamed. */
  offlineMode(): boolean;
  /**
   * Turns a stored copy's URL into one the audio element can play. The web view's media
   * backend refuses custom schemes, so the application answers a blob: URL here.
   */
  toPlayableUrl(uri: string): Promise<string>;
}

let current: OfflinePlayback | null = null;

/** Installs the page's downloads (null removes them); the returned function removes them again. */
export function setOfflinePlayback(source: OfflinePlayback | null): () => void {
  current = source;
  return () => {
    if (current === source) current = null;
  };
}

export function offlinePlayback(): OfflinePlayback | null {
  return current;
}
