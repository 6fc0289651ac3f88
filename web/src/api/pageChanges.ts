// The user's own changes on their way to the service: a rename, a follow, a like. Each is noted
// in the signed-in account's records as it is sent, and the note goes when it is answered
// (whatever the answer: a refusal is told where the change was made). A note still there when
// the page ends (a Log out or a quit that could not wait for the answer, a crash) stays with its
// account's records, so that the page says what may not have been saved at that account's next
// sign-in, and to no one else. Requests the page makes on its own (presence, play logs, lookups)
// are not changes and are not noted.

/** The notes of the changes sent and not answered yet; an account record like any other. */
export const unansweredChangesKey = "tarvello:unanswered-changes";

interface ChangeNote {
  id: string;
  /** What the change is, as the notice names it: "a playlist's new name". */
  what: string;
}

// The notes of this page load carry its own mark, so that the notes left by an earlier one are
// told apart from the changes still running.
const pageLoadMark = Math.random().toString(36).slice(2, 10);
let sent = 0;
const running = new Map<string, string>();
const settledListeners = new Set<() => void>();

function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function isNote(value: unknown): value is ChangeNote {
  if (typeof value !== "object" || value === null) return false;
  const note = value as Record<string, unknown>;
  return typeof note.id === "string" && typeof note.what === "string";
}

function readNotes(storage: Storage): ChangeNote[] {
  try {
    const stored: unknown = JSON.parse(storage.getItem(unansweredChangesKey) ?? "[]");
    return Array.isArray(stored) ? stored.filter(isNote) : [];
  } catch {
    return [];
  }
}

function writeNotes(storage: Storage, notes: ChangeNote[]): void {
  try {
    if (notes.length === 0) storage.removeItem(unansweredChangesKey);
    else storage.setItem(unansweredChangesKey, JSON.stringify(notes));
  } catch {
    // A full or unavailable storage only loses the notice.
  }
}

// A change whose answer never came (the page's own time-out, a cut connection, a page that left)
// may or may not have reached the service: its note stays, though the screen that made it may
// already have said it failed.
/** Whether `result` is the page's client giving up on an answer (no word from the service). */
function unanswered(result: unknown): boolean {
  if (typeof result !== "object" || result === null || !("ok" in result) || result.ok !== false || !("failure" in result)) return false;
  const failure = result.failure as { code?: unknown } | null;
  return failure?.code === "network" || failure?.code === "aborted";
}

/** Sends the change `what` through `send`, noted until it is answered. */
export async function sendChange<T>(what: string, send: () => Promise<T>, storage: Storage | null = pageStorage()): Promise<T> {
  sent += 1;
  const id = `${pageLoadMark}:${sent}`;
  running.set(id, what);
  if (storage) writeNotes(storage, [...readNotes(storage), { id, what }]);
  let answer = false;
  try {
    const result = await send();
    answer = !unanswered(result);
    return result;
  } finally {
    running.delete(id);
    if (storage && answer) writeNotes(storage, readNotes(storage).filter((note) => note.id !== id));
    for (const listener of [...settledListeners]) listener();
  }
}

/**
 * Waits until every change sent in this page load is answered, or `limitMs` has passed; answers
 * what is still unanswered then (its notes stay for the account's next sign-in).
 */
export function settleChanges(limitMs: number): Promise<string[]> {
  return new Promise((resolve) => {
    const finish = () => {
      clearTimeout(timer);
      settledListeners.delete(check);
      resolve([...running.values()]);
    };
    const check = () => {
      if (running.size === 0) finish();
    };
    const timer = setTimeout(finish, limitMs);
    settledListeners.add(check);
    check();
  });
}

/**
 * The changes an earlier page load of the signed-in account sent and never saw answered, taken
 * out of its records so that they are told once.
 */
export function takeUnansweredChanges(storage: Storage | null = pageStorage()): string[] {
  if (!storage) return [];
  const notes = readNotes(storage);
  const earlier = notes.filter((note) => !running.has(note.id));
  if (earlier.length === 0) return [];
  writeNotes(storage, notes.filter((note) => running.has(note.id)));
  return earlier.map((note) => note.what);
}

function listed(items: string[]): string {
  if (items.length === 1) return items[0];
  return `${items.slice(0, -1).join(", ")} and ${items[items.length - 1]}`;
}

/** The notice for changes that may not have been saved, naming them where they are known. */
export function unansweredChangesMessage(whats: readonly string[]): string {
  const named = [...new Set(whats.filter((what) => what !== ""))];
  if (named.length === 0) return "Your last change may not have been saved. Check it and make it again if needed.";
  const subject = listed(named);
  const text = subject.charAt(0).toUpperCase() + subject.slice(1);
  return named.length === 1
    ? `${text} may not have been saved. Check it and make it again if needed.`
    : `${text} may not have been saved. Check them and make them again if needed.`;
}
