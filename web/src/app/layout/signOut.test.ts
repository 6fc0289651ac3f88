import { afterEach, describe, expect, it, vi } from "vitest";
import { apiFailure, sendChange, unansweredChangesKey } from "@/api";
import { createFakeBridge } from "@/testing/bridge";
import { endSession, logOutChangesWaitMs } from "./signOut";

// Presence and push are another matter; the session's end is what the changes must come before.
vi.mock("@/features/social", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/features/social")>()),
  clearPresence: vi.fn(async () => undefined),
}));
vi.mock("@/features/notify", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/features/notify")>()),
  unsubscribeWebPush: vi.fn(async () => undefined),
}));

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

const noted = (): string[] => (JSON.parse(localStorage.getItem(unansweredChangesKey) ?? "[]") as { what: string }[]).map((note) => note.what);

describe("Log out with the user's changes on their way", () => {
  it.each([
    { name: "nothing on its way: at once", changes: [] as string[], answeredAfterMs: 0, endsAfterMs: 0, left: [] as string[] },
    { name: "a follow and a rename answered 6 s after Save: once they are answered", changes: ["a follow", "a playlist's new name"], answeredAfterMs: 6000, endsAfterMs: 6000, left: [] },
    {
      // The page's own time-out gives up on the answer as the wait ends: whether it was saved is not known.
      name: "a follow given up on by the page's time-out: noted for the account",
      changes: ["a follow"],
      answeredAfterMs: logOutChangesWaitMs - 1,
      timesOut: true,
      endsAfterMs: logOutChangesWaitMs - 1,
      left: ["a follow"],
    },
    {
      name: "a follow and a rename held 25 s: at the end of the wait, noted for the account",
      changes: ["a follow", "a playlist's new name"],
      answeredAfterMs: 25_000,
      endsAfterMs: logOutChangesWaitMs,
      left: ["a follow", "a playlist's new name"],
    },
  ])("$name", async ({ changes, answeredAfterMs, endsAfterMs, left, timesOut = false }) => {
    vi.useFakeTimers();
    const start = Date.now();
    let ended: { afterMs: number; noted: string[] } | null = null;
    createFakeBridge({
      auth_logout: () => {
        ended = { afterMs: Date.now() - start, noted: noted() };
        return null;
      },
    });
    const answer = timesOut ? { ok: false, failure: apiFailure("network", "Request timed out.") } : { ok: true, value: null };
    for (const what of changes) void sendChange(what, () => new Promise((resolve) => setTimeout(() => resolve(answer), answeredAfterMs)));
    const done = endSession();
    await vi.advanceTimersByTimeAsync(30_000);
    await done;
    expect(ended).toEqual({ afterMs: endsAfterMs, noted: left });
  });
});
