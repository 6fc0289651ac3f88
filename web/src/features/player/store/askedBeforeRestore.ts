// A play or pause asked before the audio session has restored the remembered song: media keys,
// the tray or the play shortcut on the loading screen of a start, with no song loaded yet for it
// to act on. The last one asked is kept and the restore follows it. While a session runs, a play
// with nothing loaded does nothing; once it stops (sign-out), asks are kept for the next start.
let sessionRuns = false;
let asked: boolean | null = null;

/** Keeps a play (true) or a pause (false) asked with nothing loaded, unless a session runs. */
export function askBeforeRestore(play: boolean): void {
  if (!sessionRuns) asked = play;
}

/** Whether the last ask kept for the restore is a play. */
export function playAskedBeforeRestore(): boolean {
  return asked === true;
}

/** The session starts: answers the last ask (null when none) and keeps no more. */
export function takeAskedBeforeRestore(): boolean | null {
  sessionRuns = true;
  const last = asked;
  asked = null;
  return last;
}

/** The session stopped, or the page's player starts afresh: asks are kept for the next start. */
export function keepAsksForRestore(): void {
  sessionRuns = false;
  asked = null;
}
