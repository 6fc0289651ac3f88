import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jsonResponse } from "@/testing/fetch";
import { clearDedupedReads } from "@/api";
import { useLibraryStore } from "./libraryStore";
import { likeBatchWindowMs, loadLikeState, resetLikes, useLikesStore, useTrackLike } from "./likesStore";
import { resetWriteHolds } from "./writeHold";
import { resetToasts, shownToast } from "@/testing/library";
import { failure, fakeApi, type FakeApi, type Route } from "@/testing/fakeApi";

const batchKey = "POST /api/v1/library/likes/batch";
const likeKey = "POST /api/v1/library/likes";
const libraryKey = "GET /api/v1/library";

/** The service's library answer: `likedTracksCount` liked songs and nothing else. */
const libraryWith = (likedTracksCount: number) =>
  jsonResponse({ playlists: [], folders: [], albums: [], artists: [], likedTracksCount, sidebarOrder: null });

let api: FakeApi;
let liked: Set<string>;

/** The service's batch answer: each asked id that is liked, plus `extra`. */
const answerBatch: Route = (request) => {
  const ids = (request.json as { trackIds: string[] }).trackIds;
  // fromEntries keeps "__proto__" as an own key, as JSON.parse does on the page.
  return jsonResponse({ liked: Object.fromEntries(ids.filter((id) => liked.has(id)).map((id) => [id, true])) });
};

const batchIds = () => api.calls(batchKey).map((request) => (request.json as { trackIds: string[] }).trackIds);
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  resetLikes();
  resetWriteHolds();
  resetToasts();
  liked = new Set(["a", "c"]);
  api = fakeApi({ [batchKey]: answerBatch });
});

afterEach(() => {
  expect(api.unhandled).toEqual([]);
  vi.restoreAllMocks();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function LikeButton({ id }: { id: string }) {
  const { isLiked, busy, toggle } = useTrackLike(id);
  return (
    <button type="button" aria-pressed={isLiked} aria-busy={busy} onClick={toggle}>
      {id}
    </button>
  );
}

describe("batched like lookups", () => {
  it("asks once for three buttons mounted within the window, and again for a fourth 60 ms later", async () => {
    render(
      <>
        <LikeButton id="a" />
        <LikeButton id="b" />
        <LikeButton id="c" />
      </>,
    );
    expect(batchIds()).toEqual([]);
    await advance(60);
    render(<LikeButton id="d" />);
    await advance(likeBatchWindowMs);
    expect(batchIds()).toEqual([["a", "b", "c"], ["d"]]);
    expect(screen.getByRole("button", { name: "a" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("button", { name: "b" })).toHaveAttribute("aria-pressed", "false");
    expect(screen.getByRole("button", { name: "a" })).toHaveAttribute("aria-busy", "false");
    // Missing from the answer means "not liked", recorded like any other answer.
    expect(useLikesStore.getState().likes.get("b")).toBe(false);
  });

  it("never asks twice for an id: recorded, asked in the same window, or still on its way", async () => {
    let release: () => void = () => {};
    api = fakeApi({
      [batchKey]: (request) => new Promise((resolve) => (release = () => resolve(answerBatch(request) as Response))),
    });
    void loadLikeState("a");
    void loadLikeState("a");
    await advance(likeBatchWindowMs);
    // The first batch is on its way: asking again waits for it.
    const again = loadLikeState("a");
    await advance(likeBatchWindowMs);
    expect(batchIds()).toEqual([["a"]]);
    release();
    await act(() => again);
    expect(useLikesStore.getState().likes.get("a")).toBe(true);
    await act(() => loadLikeState("a"));
    await advance(likeBatchWindowMs * 2);
    expect(batchIds()).toEqual([["a"]]);
  });

  it("records nothing when a batch fails, so a later lookup asks again", async () => {
    api = fakeApi({ [batchKey]: () => failure("internal_error", 500) });
    const first = loadLikeState("a");
    await advance(likeBatchWindowMs);
    await act(() => first);
    expect(useLikesStore.getState().likes.has("a")).toBe(false);

    api = fakeApi({ [batchKey]: answerBatch });
    const second = loadLikeState("a");
    await advance(likeBatchWindowMs);
    await act(() => second);
    expect(batchIds()).toEqual([["a"]]);
    expect(useLikesStore.getState().likes.get("a")).toBe(true);
  });

  it("forgets a batch opened before a reset: later lookups wait their own window and its answer is not recorded", async () => {
    void loadLikeState("a");
    await advance(30);
    resetLikes();
    void loadLikeState("c");
    await advance(likeBatchWindowMs - 30);
    expect(batchIds()).toEqual([]);
    await advance(30);
    expect(batchIds()).toEqual([["c"]]);

    let release: () => void = () => {};
    api = fakeApi({
      [batchKey]: (request) => new Promise((resolve) => (release = () => resolve(answerBatch(request) as Response))),
    });
    void loadLikeState("a");
    await advance(likeBatchWindowMs);
    expect(batchIds()).toEqual([["a"]]);
    resetLikes();
    release();
    await advance(0);
    expect(useLikesStore.getState().likes.has("a")).toBe(false);
  });

  it("keeps an id named __proto__ like any other", async () => {
    liked.add("__proto__");
    const done = Promise.all([loadLikeState("__proto__"), loadLikeState("constructor")]);
    await advance(likeBatchWindowMs);
    await act(() => done);
    const likes = useLikesStore.getState().likes;
    expect(likes.get("__proto__")).toBe(true);
    expect(likes.get("constructor")).toBe(false);
    expect(Object.prototype).not.toHaveProperty("liked");
  });
});

/** A like button mounted, its first "is it liked" read answered. */
async function mountLiked(id: string) {
  render(<LikeButton id={id} />);
  await advance(likeBatchWindowMs);
  const button = screen.getByRole("button", { name: id });
  await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
  return button;
}

describe("the like toggle of a button", () => {
  it("shows the new state at once and keeps the one the service answers", async () => {
    let release: () => void = () => {};
    api = fakeApi({
      [batchKey]: answerBatch,
      [likeKey]: () => new Promise((resolve) => (release = () => resolve(jsonResponse({ isLiked: false })))),
      [libraryKey]: () => libraryWith(0),
    });
    const button = await mountLiked("a");
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-pressed", "false");
    // A second press while the first is on its way does nothing.
    fireEvent.click(button);
    await vi.waitFor(() => expect(api.calls(likeKey)).toHaveLength(1));
    await act(async () => release());
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
    expect(api.calls(likeKey).map((request) => request.json)).toEqual([{ trackId: "a" }]);
    expect(button).toHaveAttribute("aria-pressed", "false");
  });

  it.each([
    { id: "b", answer: true, counted: 9 },
    { id: "a", answer: false, counted: 7 },
  ])("keeps the side bar's Liked Songs count in step when $id becomes liked: $answer", async ({ id, answer, counted }) => {
    let serviceCount = 8;
    api = fakeApi({
      [batchKey]: answerBatch,
      [likeKey]: () => {
        serviceCount = counted;
        return jsonResponse({ isLiked: answer });
      },
      [libraryKey]: () => libraryWith(serviceCount),
    });
    clearDedupedReads();
    useLibraryStore.setState({ likedTracksCount: 8 });
    const button = await mountLiked(id);
    fireEvent.click(button);
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
    expect(useLibraryStore.getState().likedTracksCount).toBe(counted);
    await vi.waitFor(() => expect(api.calls(libraryKey).length).toBeGreaterThan(0));
    expect(useLibraryStore.getState().likedTracksCount).toBe(counted);
  });

  it("returns the heart to its previous state when the toggle fails", async () => {
    api = fakeApi({ [batchKey]: answerBatch, [likeKey]: () => failure("forbidden", 403) });
    const button = await mountLiked("c");
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-pressed", "false");
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
    expect(button).toHaveAttribute("aria-pressed", "true");
  });
});

describe("a refused like", () => {
  const settled = (button: HTMLElement) => vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));

  it.each([
    { name: "too many changes, with a wait", reply: () => jsonResponse({}, 429, { "retry-after": "7" }), message: "Too many changes at once. Try again in 7 s." },
    { name: "too many changes, in the service's words", reply: () => failure("rate_limited", 429), message: "Too many changes at once. Try again in a moment." },
    { name: "a server fault", reply: () => failure("internal_error", 500), message: "Could not update Liked Songs." },
    { name: "no connection", reply: () => Promise.reject(new TypeError("offline")), message: "Could not update Liked Songs." },
  ])("an unlike refused for $name says so and keeps the heart", async ({ reply, message }) => {
    api = fakeApi({ [batchKey]: answerBatch, [likeKey]: reply });
    const button = await mountLiked("a");
    fireEvent.click(button);
    await settled(button);
    expect(button).toHaveAttribute("aria-pressed", "true");
    expect(shownToast()).toEqual({ message, variant: "error" });
  });

  it("waits the service's Retry-After before sending again, saying how long is left", async () => {
    let now = 1_000_000;
    vi.spyOn(Date, "now").mockImplementation(() => now);
    let refuse = true;
    api = fakeApi({ [batchKey]: answerBatch, [likeKey]: () => (refuse ? jsonResponse({}, 429, { "retry-after": "7" }) : jsonResponse({ isLiked: false })), [libraryKey]: () => libraryWith(0) });
    const button = await mountLiked("a");
    fireEvent.click(button);
    await settled(button);
    refuse = false;
    now += 3_000;
    fireEvent.click(button);
    await settled(button);
    expect(api.calls(likeKey)).toHaveLength(1);
    expect(shownToast()).toEqual({ message: "Too many changes at once. Try again in 4 s.", variant: "error" });
    expect(button).toHaveAttribute("aria-pressed", "true");
    now += 4_000;
    fireEvent.click(button);
    await settled(button);
    await vi.waitFor(() => expect(api.calls(likeKey)).toHaveLength(2));
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-pressed", "false"));
  });
});

describe("a press on a heart whose lookup failed", () => {
  // The service flips the like, so sending a toggle for a song of unknown state would unlike a
  // liked one. The press reads the state again first.
  function OutcomeButton({ id, onOutcome }: { id: string; onOutcome: (outcome: string) => void }) {
    const { isLiked, busy, toggle } = useTrackLike(id);
    return (
      <button type="button" aria-pressed={isLiked} aria-busy={busy} onClick={() => void toggle().then(onOutcome)}>
        {id}
      </button>
    );
  }

  it.each([
    { name: "a liked song stays liked and no toggle is sent", id: "a", reread: answerBatch, toggles: 0, pressed: "true", outcome: "changed" },
    { name: "a song not liked is liked", id: "b", reread: answerBatch, toggles: 1, pressed: "true", outcome: "changed" },
    { name: "a second failed lookup sends nothing", id: "a", reread: () => failure("internal_error", 500), toggles: 0, pressed: "false", outcome: "failed" },
  ])("$name", async ({ id, reread, toggles, pressed, outcome }) => {
    const batches = [() => failure("internal_error", 500), reread];
    api = fakeApi({
      [batchKey]: (request) => batches.shift()!(request),
      [likeKey]: () => jsonResponse({ isLiked: true }),
      [libraryKey]: () => libraryWith(0),
    });
    const outcomes: string[] = [];
    render(<OutcomeButton id={id} onOutcome={(value) => outcomes.push(value)} />);
    await advance(likeBatchWindowMs);
    const button = screen.getByRole("button", { name: id });
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
    expect(useLikesStore.getState().likes.has(id)).toBe(false);

    fireEvent.click(button);
    await advance(likeBatchWindowMs);
    await vi.waitFor(() => expect(outcomes).toEqual([outcome]));
    expect(api.calls(likeKey)).toHaveLength(toggles);
    expect(button).toHaveAttribute("aria-pressed", pressed);
  });

  it("answers a press during a running toggle with ignored, not with a failure", async () => {
    let release: () => void = () => {};
    api = fakeApi({
      [batchKey]: answerBatch,
      [likeKey]: () => new Promise((resolve) => (release = () => resolve(jsonResponse({ isLiked: true })))),
      [libraryKey]: () => libraryWith(0),
    });
    const outcomes: string[] = [];
    render(<OutcomeButton id="b" onOutcome={(value) => outcomes.push(value)} />);
    await advance(likeBatchWindowMs);
    const button = screen.getByRole("button", { name: "b" });
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "false"));
    fireEvent.click(button);
    await vi.waitFor(() => expect(button).toHaveAttribute("aria-busy", "true"));
    await vi.waitFor(() => expect(api.calls(likeKey)).toHaveLength(1));
    fireEvent.click(button);
    await act(async () => release());
    await vi.waitFor(() => expect(outcomes).toEqual(["ignored", "changed"]));
  });
});
