// Settings that follow the user from device to device: every change is applied and written to
// local storage at once, and sent to the account after a quiet period. The local and the
// account's copies are reconciled by their time stamps, newest wins.
//
// Start-up runs in two steps so that a copy saved on another device is never overwritten by a
// stale one of this computer:
//   1. `adoptLocal` applies the local record with its own time stamp and sends nothing;
//   2. once the account answers, `hydrate` (its record, or null when it holds none) picks the
//      newer copy by the original stamps; only a local copy that is strictly newer, or the only
//      one, is committed again (fresh stamp) and sent. When the account cannot be reached,
//      `hydrateUnreachable` keeps what is in force and sends nothing until the next change.
// `syncWithAccount` runs both steps.
import { create, type StoreApi, type UseBoundStore } from "zustand";

export type SavingState = "idle" | "saving" | "saved" | "failed";

export interface SyncedRecord<T> {
  value: T;
  /** Wall-clock time of the change in milliseconds; 0 = never changed. */
  updatedAt: number;
}

export interface SyncedSettingsActions<T> {
  /** Applies the local record as it is stored (own stamp, nothing sent); only before hydration. */
  adoptLocal(): void;
  /** Reconciles with the account's record (null: the account holds none). */
  hydrate(serverRecord: unknown): void;
  /** The account could not be asked: keep what is in force, send nothing, count as hydrated. */
  hydrateUnreachable(): void;
  update(partial: Partial<T>): void;
  reset(): void;
  retrySave(): void;
  clear(): void;
  /** Commits a whole new value (the building block of a settings store's own actions). */
  commit(value: T): void;
}

export type SyncedSettingsBaseState<T, F = object> = {
  value: T;
  updatedAt: number;
  hydrated: boolean;
  saving: SavingState;
} & F &
  SyncedSettingsActions<T>;

/** The state of a synced store: the base state and actions, with a settings store's own actions over them. */
export type SyncedSettingsState<T, F = object, A = object> = Omit<SyncedSettingsBaseState<T, F>, keyof A> & A;

/** A Zustand store: a hook with selectors, plus `getState`, `setState` and `subscribe`. */
export type SyncedSettingsStore<T, F = object, A = object> = UseBoundStore<StoreApi<SyncedSettingsState<T, F, A>>>;

export interface SyncedSettingsTools<T> {
  /** The current value, stamp and flags. */
  read(): { value: T; updatedAt: number; hydrated: boolean; saving: SavingState };
  commit(value: T): void;
}

export interface SyncedSettingsOptions<T, F = object, A = object> {
  sanitize(value: unknown): T;
  defaults: T;
  /** The stored record or null; may throw. */
  readLocal(): unknown;
  /** May throw. */
  writeLocal(record: unknown): void;
  /** Resolves true when the account accepted the record. */
  save(record: unknown): Promise<boolean>;
  saveDebounceMs?: number;
  now?: () => number;
  /** The record's form on disk and on the wire; {value, updatedAt} by default. */
  encode?(record: SyncedRecord<T>): unknown;
  /** Reads a stored or received record (already known to be an object); default: its `value` and `updatedAt`. */
  decode?(raw: Record<string, unknown>): SyncedRecord<T>;
  /** Extra state fields derived from the value, kept beside it (e.g. its members at top level). */
  fields?(value: T): F;
  /** A settings store's own actions, built on `commit`; they may replace the base ones. */
  actions?(tools: SyncedSettingsTools<T>): A;
}

export const defaultSaveDebounceMs = 1000;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A stamp as a finite number, else 0. */
export function recordStamp(value: unknown): number {
  const stamp = Number(value);
  return Number.isFinite(stamp) ? stamp : 0;
}

export function createSyncedSettingsStore<T, F = object, A = object>(
  options: SyncedSettingsOptions<T, F, A>,
): SyncedSettingsStore<T, F, A> {
  const debounceMs = options.saveDebounceMs ?? defaultSaveDebounceMs;
  const now = options.now ?? (() => Date.now());
  const encode = options.encode ?? ((record: SyncedRecord<T>) => ({ value: record.value, updatedAt: record.updatedAt }));
  const decode =
    options.decode ??
    ((raw: Record<string, unknown>): SyncedRecord<T> => ({ value: options.sanitize(raw.value), updatedAt: recordStamp(raw.updatedAt) }));
  const fields = options.fields ?? (() => ({}) as F);
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Counts the changes of the value (and the store's resets): a save's answer tells the state of
  // the value it sent, so it is shown only while no newer change has been made.
  let generation = 0;

  const normalise = (raw: unknown): SyncedRecord<T> | null => (isObject(raw) ? decode(raw) : null);
  const readLocal = (): SyncedRecord<T> | null => {
    try {
      return normalise(options.readLocal());
    } catch {
      return null;
    }
  };
  const cancelSave = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  type Base = SyncedSettingsBaseState<T, F>;
  return create<SyncedSettingsState<T, F, A>>()((setState, getState) => {
    const set = (partial: { value?: T; updatedAt?: number; hydrated?: boolean; saving?: SavingState }) =>
      setState(partial as Partial<SyncedSettingsState<T, F, A>>);
    const get = () => getState() as unknown as Base;
    const withValue = (value: T, updatedAt: number) => ({ value, updatedAt, ...fields(value) }) as Partial<Base>;

    const scheduleSave = () => {
      cancelSave();
      timer = setTimeout(() => {
        timer = null;
        const { value, updatedAt } = get();
        const sentFor = generation;
        const answer = (saving: SavingState) => {
          if (generation === sentFor) set({ saving });
        };
        let sent: Promise<boolean>;
        try {
          sent = Promise.resolve(options.save(encode({ value, updatedAt })));
        } catch (error) {
          sent = Promise.reject(error);
        }
        sent.then(
          (ok) => answer(ok === true ? "saved" : "failed"),
          () => answer("failed"),
        );
      }, debounceMs);
    };

    const commit = (value: T) => {
      const record = { value, updatedAt: now() };
      generation += 1;
      const { hydrated } = get();
      set({ ...withValue(record.value, record.updatedAt), ...(hydrated ? { saving: "saving" as const } : {}) });
      try {
        options.writeLocal(encode(record));
      } catch {
        // Storage full or disabled: the change still applies while the page lives.
      }
      if (hydrated) scheduleSave();
    };

    const adoptLocal = () => {
      if (get().hydrated) return;
      const local = readLocal();
      if (local) set(withValue(local.value, local.updatedAt));
    };

    const base: SyncedSettingsActions<T> = {
      adoptLocal,
      hydrate(serverRecord) {
        const server = normalise(serverRecord);
        const local = readLocal();
        const localWins = local !== null && (server === null || local.updatedAt > server.updatedAt);
        const chosen = localWins ? local : server;
        cancelSave();
        generation += 1;
        set({ ...withValue(chosen?.value ?? options.defaults, chosen?.updatedAt ?? 0), hydrated: true, saving: "idle" });
        if (localWins) commit(local.value);
      },
      hydrateUnreachable() {
        if (get().hydrated) return;
        adoptLocal();
        set({ hydrated: true, saving: "idle" });
      },
      update(partial) {
        commit(options.sanitize({ ...(get().value as object), ...(partial as object) }));
      },
      reset() {
        commit(options.defaults);
      },
      retrySave() {
        const { hydrated, saving } = get();
        if (!hydrated || saving !== "failed") return;
        set({ saving: "saving" });
        scheduleSave();
      },
      clear() {
        cancelSave();
        generation += 1;
        set({ ...withValue(options.defaults, 0), hydrated: false, saving: "idle" });
      },
      commit,
    };
    const own = options.actions?.({
      read: () => {
        const { value, updatedAt, hydrated, saving } = get();
        return { value, updatedAt, hydrated, saving };
      },
      commit,
    });

    return { ...withValue(options.defaults, 0), hydrated: false, saving: "idle", ...base, ...own } as unknown as SyncedSettingsState<T, F, A>;
  });
}

/** Loads the account's record (null: the request failed) and reconciles the store with it. */
export async function syncWithAccount(
  store: StoreApi<Pick<SyncedSettingsActions<unknown>, "adoptLocal" | "hydrate" | "hydrateUnreachable">>,
  load: () => Promise<{ record: unknown } | null>,
): Promise<void> {
  store.getState().adoptLocal();
  let answer: { record: unknown } | null;
  try {
    answer = await load();
  } catch {
    answer = null;
  }
  if (answer) store.getState().hydrate(answer.record ?? null);
  else store.getState().hydrateUnreachable();
}

/** Reads and writes one local-storage key holding a record as JSON. */
export function localStorageRecord(key: string): { readLocal(): unknown; writeLocal(record: unknown): void } {
  return {
    readLocal() {
      const text = window.localStorage.getItem(key);
      return text === null ? null : (JSON.parse(text) as unknown);
    },
    writeLocal(record) {
      window.localStorage.setItem(key, JSON.stringify(record));
    },
  };
}
