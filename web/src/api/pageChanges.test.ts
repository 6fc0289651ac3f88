import { afterEach, describe, expect, it } from "vitest";
import { okResponse, fakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { apiEndpoints } from "./endpoints";
import { logPlay } from "./endpoints/outside";
import { userChangeHeader } from "./client";
import { settleChanges, takeUnansweredChanges, unansweredChangesKey } from "./pageChanges";

afterEach(() => localStorage.clear());

const notedNow = (): string[] => {
  const stored = JSON.parse(localStorage.getItem(unansweredChangesKey) ?? "[]") as { what: string }[];
  return stored.map((note) => note.what);
};

// Each request held until the case lets it go, so that what is noted while it runs can be read.
function heldAnswers() {
  const release: (() => void)[] = [];
  const held = (response: () => Response) => () => new Promise<Response>((resolve) => release.push(() => resolve(response())));
  return { held, arrived: () => release.length, releaseAll: () => release.splice(0).forEach((go) => go()) };
}

describe("the user's own changes, noted while they are on their way", () => {
  it.each([
    { name: "a playlist's rename", route: "PATCH /api/v1/playlists/p1", send: () => apiEndpoints.updatePlaylist("p1", { name: "Road" }), noted: ["a playlist's new name"] },
    { name: "a follow", route: "POST /api/v1/social/follow", send: () => apiEndpoints.toggleFollow("u-ada"), noted: ["a follow"] },
    { name: "a like", route: "POST /api/v1/library/likes", send: () => apiEndpoints.toggleLike("t1"), noted: ["a like"] },
    // What the page sends on its own is no change of the user's.
    { name: "the likes lookup sent as POST", route: "POST /api/v1/library/likes/batch", send: () => apiEndpoints.fetchLikedMap(["t1"]), noted: [] },
    {
      name: "a play log",
      route: "POST /api/v1/analytics/plays",
      send: () =>
        logPlay({
          trackId: "t1", trackTitle: "Tone", artistNames: "Test Tones", startedAtMs: 1_000_000, msPlayed: 8000, trackDurationMs: 8000,
          wasSkipped: false, contextType: "album", contextId: "al1", listenerTimeZone: "UTC", repeatMode: "off", shuffleEnabled: false,
        }),
      noted: [],
    },
    { name: "a read", route: "GET /api/v1/me", send: () => apiEndpoints.fetchMe(), noted: [] },
  ])("$name: noted $noted until answered, and marked for the host as a change only then", async ({ route, send, noted }) => {
    const { held, arrived, releaseAll } = heldAnswers();
    const api = fakeApi({ [route]: held(() => (route.includes("likes/batch") ? jsonResponse({ liked: {} }) : okResponse())) });
    const answered = send();
    await expect.poll(arrived, { timeout: 5000, message: "the request did not reach the service" }).toBe(1);
    expect(notedNow()).toEqual(noted);
    // The host holds a quit for exactly the requests that carry the mark.
    expect(api.calls(route).map((request) => request.headers[userChangeHeader])).toEqual([noted.length > 0 ? "1" : undefined]);
    releaseAll();
    await answered;
    expect(notedNow()).toEqual([]);
  });
});

describe("settleChanges", () => {
  it.each([
    { name: "nothing on its way", held: [] as string[], answered: [] as string[], left: [] as string[] },
    { name: "changes answered within the wait", held: ["a follow", "a like"], answered: ["a follow", "a like"], left: [] },
    { name: "a change not answered within the wait", held: ["a follow", "a like"], answered: ["a like"], left: ["a follow"] },
  ])("$name", async ({ held, answered, left }) => {
    const { sendChange } = await import("./pageChanges");
    const release = new Map<string, () => void>();
    for (const what of held) void sendChange(what, () => new Promise<void>((resolve) => release.set(what, resolve)));
    const settled = settleChanges(held.length === answered.length ? 60_000 : 50);
    for (const what of answered) release.get(what)!();
    expect(await settled).toEqual(left);
    // The unanswered ones stay noted for the account's next sign-in; the next page load tells them.
    expect(notedNow()).toEqual(left);
    for (const go of release.values()) go();
    await settleChanges(1000);
  });

  it("leaves the notes of the changes still running when an earlier page load's are told", async () => {
    const { sendChange } = await import("./pageChanges");
    localStorage.setItem(unansweredChangesKey, JSON.stringify([{ id: "earlier:1", what: "a follow" }]));
    let release = () => undefined as void;
    const running = sendChange("a like", () => new Promise<void>((resolve) => (release = resolve)));
    expect(takeUnansweredChanges()).toEqual(["a follow"]);
    expect(notedNow()).toEqual(["a like"]);
    release();
    await running;
  });
});
