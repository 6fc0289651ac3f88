import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, type FakeApi } from "@/testing/fakeApi";
import { resetToasts, shownToast } from "@/testing/library";
import { changeArtistFollow, toggleAlbumSave, toggleLikedTrack } from "@/features/library";
import { toggleFollowAction } from "./actions";

// A write the service refused for too many changes, with a wait in Retry-After, is not sent
// again before the wait ends: each of these writes keeps the wait as the likes do.

const writes = [
  { name: "a like", route: "POST /api/v1/library/likes", send: () => toggleLikedTrack("t1"), toast: null },
  {
    name: "saving an album",
    route: "POST /api/v1/library/albums/save",
    send: () => toggleAlbumSave({ entityId: "al1", title: "Morning Tones", artworkUrl: null }),
    toast: "Too many changes at once. Try again in 4 s.",
  },
  {
    name: "following an artist",
    route: "POST /api/v1/library/artists/follow",
    send: () => changeArtistFollow({ artistId: "ar1", artistName: "Ada", imageUrl: null, isFollowing: false }),
    toast: "Too many changes at once. Try again in 4 s.",
  },
  { name: "following a user", route: "POST /api/v1/social/follow", send: () => toggleFollowAction({ targetUserId: "u-ada" }), toast: null },
];

let api: FakeApi;
let now = 1_000_000;

beforeEach(() => {
  // Far past the waits an earlier test started.
  now += 600_000;
  vi.spyOn(Date, "now").mockImplementation(() => now);
  resetToasts();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("a write refused with a wait", () => {
  it.each(writes)("$name is not sent again until the wait has passed", async ({ route, send, toast }) => {
    let refuse = true;
    api = fakeApi({ [route]: () => (refuse ? jsonResponse({}, 429, { "retry-after": "7" }) : failure("internal_error", 500)) });
    await send();
    expect(api.calls(route)).toHaveLength(1);

    refuse = false;
    now += 3_000;
    const held = await send();
    expect(api.calls(route)).toHaveLength(1);
    if (held !== undefined && typeof held === "object") expect(held).toMatchObject({ ok: false, reason: "rate_limited", retryAfterSeconds: 4 });
    if (toast) expect(shownToast()).toEqual({ message: toast, variant: "error" });

    now += 4_000;
    await send();
    expect(api.calls(route)).toHaveLength(2);
  });

  it.each(writes)("$name refused without a wait is sent again at once", async ({ route, send }) => {
    api = fakeApi({ [route]: () => failure("rate_limited", 429) });
    await send();
    await send();
    expect(api.calls(route)).toHaveLength(2);
  });
});
