// After the service refused a write for too many changes and named a wait (Retry-After), writes
// of that kind are not sent again within the wait: sending would only be refused again and
// lengthen it. A write asked for meanwhile answers the refusal at once, with the wait that is
// left; the first one after the wait is sent again.

/** The answer of a write held back by a wait: the refusal it would get, with the seconds left. */
export interface HeldWrite {
  ok: false;
  reason: "rate_limited";
  retryAfterSeconds: number;
}

export interface WriteHold {
  /** The seconds left of the wait, rounded up; 0 when writes may be sent. */
  secondsLeft(): number;
  /** Takes a write's answer: a refusal for too many changes that names a wait starts the wait. */
  note(result: { ok: boolean; reason?: string; retryAfterSeconds?: number }): void;
}

const holds = new Set<{ reset(): void }>();

export function createWriteHold(): WriteHold {
  let heldUntil = 0;
  holds.add({ reset: () => (heldUntil = 0) });
  return {
    secondsLeft: () => Math.max(0, Math.ceil((heldUntil - Date.now()) / 1000)),
    note(result) {
      if (result.ok || result.reason !== "rate_limited" || result.retryAfterSeconds === undefined) return;
      heldUntil = Date.now() + result.retryAfterSeconds * 1000;
    },
  };
}

/** The write, kept to the waits the service asks for: within one it answers a `HeldWrite` unsent. */
export function heldWrite<A extends unknown[], R extends { ok: boolean; reason?: string; retryAfterSeconds?: number }>(
  hold: WriteHold,
  write: (...args: A) => Promise<R>,
): (...args: A) => Promise<R | HeldWrite> {
  return async (...args) => {
    const left = hold.secondsLeft();
    if (left > 0) return { ok: false, reason: "rate_limited", retryAfterSeconds: left };
    const result = await write(...args);
    hold.note(result);
    return result;
  };
}

/** Ends every wait (a test that starts afresh). */
export function resetWriteHolds(): void {
  for (const hold of holds) hold.reset();
}
