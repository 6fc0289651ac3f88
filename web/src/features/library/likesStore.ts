import { useCallback, useEffect, useState, type ReactNode } from "react";
import { create } from "zustand";
import { useUIStore } from "@/features/notify";
import { likeHold, toggleLikedTrack, writeFailureMessage, type ActionResult } from "./actions";
import { fetchLikedBatch } from "./api/likedMap";

// Whether the user likes each track the page has shown. Ids come from the service, so the
// record is a Map: no id can collide with an object's own keys. An absent id has not been
// looked up; a recorded one is never looked up again (only a toggle changes it).

export interface LikesState {
  likes: Map<string, boolean>;
  setLiked(trackId: string, liked: boolean): void;
  /** Records many answers at once (one store change for a whole batch). */
  setMany(entries: Iterable<[string, boolean]>): void;
}

export const useLikesStore = create<LikesState>()((set) => ({
  likes: new Map(),
  setLiked: (trackId, liked) =>
    set((state) => {
      if (state.likes.get(trackId) === liked) return state;
      const likes = new Map(state.likes);
      likes.set(trackId, liked);
      return { likes };
    }),
  setMany: (entries) =>
    set((state) => {
      const likes = new Map(state.likes);
      for (const [id, liked] of entries) likes.set(id, liked);
      return { likes };
    }),
}));

/** Lookups asked for within this window share one request. */
export const likeBatchWindowMs = 50;
/** The most ids the service takes in one lookup; a larger batch is split. */
export const likeBatchMaxIds = 200;

let pending = new Set<string>();
let openBatch: Promise<void> | null = null;
// Ids whose batch has been sent and not answered yet, with that batch's promise.
let inFlight = new Map<string, Promise<void>>();
// Counts resets: a batch opened or sent before the latest one neither sends nor records.
let epoch = 0;

async function runBatch(): Promise<void> {
  const opened = epoch;
  await new Promise((resolve) => setTimeout(resolve, likeBatchWindowMs));
  if (opened !== epoch) return;
  const { likes } = useLikesStore.getState();
  const ids = [...pending].filter((id) => !likes.has(id));
  pending = new Set();
  openBatch = null;
  if (ids.length === 0) return;
  const chunks: string[][] = [];
  for (let at = 0; at < ids.length; at += likeBatchMaxIds) chunks.push(ids.slice(at, at + likeBatchMaxIds));
  await Promise.all(chunks.map((chunk) => askChunk(chunk, opened)));
}

async function askChunk(ids: string[], opened: number): Promise<void> {
  const request = fetchLikedBatch(ids);
  const settled = request.then(() => undefined);
  for (const id of ids) inFlight.set(id, settled);
  const answer = await request;
  for (const id of ids) if (inFlight.get(id) === settled) inFlight.delete(id);
  // A failed batch records nothing: the ids stay unknown and a later lookup asks again. Recording
  // them as "not liked" would make the next press of a liked song's heart unlike it.
  if (answer === null || opened !== epoch) return;
  useLikesStore.getState().setMany(ids.map((id) => [id, answer.get(id) === true] as [string, boolean]));
}

/** Settles once the id's like state is recorded or its batch was answered (or failed). */
export function loadLikeState(trackId: string): Promise<void> {
  if (useLikesStore.getState().likes.has(trackId)) return Promise.resolve();
  const asked = inFlight.get(trackId);
  if (asked) return asked;
  pending.add(trackId);
  openBatch ??= runBatch();
  return openBatch;
}

/** Forgets every recorded like and any open batch (sign-out, tests). */
export function resetLikes(): void {
  epoch += 1;
  pending = new Set();
  openBatch = null;
  inFlight = new Map();
  useLikesStore.setState({ likes: new Map() });
}

/**
 * What a press of a like button came to: "changed" when the song now has the state the user
 * asked for, "failed" when it could not be changed or read, "ignored" when nothing was done
 * because a change or lookup of the song was still running.
 */
export type LikeToggleOutcome = "changed" | "failed" | "ignored";

export const likeChangeFailedMessage = "Could not update Liked Songs.";

/** The like state of one track for a like button, with its toggle. */
export function useTrackLike(trackId: string | null | undefined): { isLiked: boolean; busy: boolean; toggle: () => Promise<LikeToggleOutcome> } {
  const recorded = useLikesStore((state) => (trackId ? state.likes.get(trackId) : undefined));
  const [loadingId, setLoadingId] = useState<string | null>(null);
  const [toggling, setToggling] = useState(false);

  useEffect(() => {
    if (!trackId || useLikesStore.getState().likes.has(trackId)) return;
    let live = true;
    setLoadingId(trackId);
    void loadLikeState(trackId).then(() => {
      if (live) setLoadingId((current) => (current === trackId ? null : current));
    });
    return () => {
      live = false;
    };
  }, [trackId]);

  const busy = toggling || (trackId != null && loadingId === trackId);

  const toggle = useCallback(async (): Promise<LikeToggleOutcome> => {
    if (!trackId || busy) return "ignored";
    const ui = useUIStore.getState();
    // Within a wait the service asked for, a press is not sent: it says how long is left, and the
    // heart does not flip and flip back.
    const left = likeHold.secondsLeft();
    if (left > 0) {
      ui.showError(writeFailureMessage({ reason: "rate_limited", retryAfterSeconds: left }, likeChangeFailedMessage));
      return "failed";
    }
    setToggling(true);
    try {
      // The service flips the like, so it is sent only for a known state. An unknown one (its
      // lookup failed) shows as "not liked": the press asks to like it, so it is read first, and
      // a song that turns out liked already is left as it is.
      if (!useLikesStore.getState().likes.has(trackId)) {
        await loadLikeState(trackId);
        const known = useLikesStore.getState().likes.get(trackId);
        if (known === undefined) {
          ui.showError(likeChangeFailedMessage);
          return "failed";
        }
        if (known) return "changed";
      }
      const previous = useLikesStore.getState().likes.get(trackId) === true;
      useLikesStore.getState().setLiked(trackId, !previous);
      const result = await toggleLikedTrack(trackId).catch((): ActionResult<{ isLiked: boolean }> => ({ ok: false, reason: "network" }));
      useLikesStore.getState().setLiked(trackId, result.ok ? result.isLiked : previous);
      if (result.ok) return "changed";
      ui.showError(writeFailureMessage(result, likeChangeFailedMessage));
      return "failed";
    } finally {
      setToggling(false);
    }
  }, [trackId, busy]);

  return { isLiked: recorded === true, busy, toggle };
}

/** The like state of one song handed to a render function (the player bar's and mini player's buttons). */
export function TrackLikeState({ trackId, children }: { trackId: string | null; children: (like: ReturnType<typeof useTrackLike>) => ReactNode }) {
  return children(useTrackLike(trackId));
}
