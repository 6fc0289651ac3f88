// The layout under the full-screen view: once the view stands over the whole window nothing
// under it is painted (each repaint there, a playing bar's frame or the player bar's progress,
// was a repaint of the view over it), and it is there again as the view closes.
import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { usePlayerStore } from "@/features/player";
import { playingQueue } from "@/testing/player";
import { renderApp } from "@/testing/renderApp";
import { jsonResponse } from "@/testing/fetch";
import { meOf, testListener } from "@/testing/users";

const signedInHost = {
  auth_status: () => ({ signedIn: true, user: testListener, me: null, accessToken: "token-1" }),
  auth_has_session: () => true,
  auth_access_token: () => "token-1",
  media_update: () => null,
};
const unavailable = () => jsonResponse({ error: { code: "unavailable", message: "Try later." } }, 503);

describe("the layout under the full-screen view", () => {
  it("is hidden once the view is in place and shown again as it closes", async () => {
    renderApp("/home", {
      bridge: signedInHost,
      service: {
        "GET /api/v1/me": () => meOf(testListener),
        "GET /api/v1/jam/active": () => ({ jam: null, snapshot: null }),
        "GET /api/v1/account/personalization": unavailable,
        "GET /api/v1/library": unavailable,
        "GET /api/v1/home": unavailable,
        "GET /api/v1/discover": unavailable,
        "GET /api/v1/tracks/a/lyrics/lines": unavailable,
        "GET /api/v1/artists/artist-a": unavailable,
        "GET /api/v1/songs": unavailable,
        "GET /api/v1/recommendations": unavailable,
        "GET /api/v1/health": () => ({ status: "ok" }),
        "POST /api/v1/library/likes/batch": unavailable,
      },
    });
    const bar = await screen.findByTestId("player-bar");
    const hidden = (element: HTMLElement) => element.closest(".invisible") !== null;
    const under = () => [bar, screen.getByRole("banner"), screen.getByTestId("main-scroll")];
    act(() => {
      playingQueue(["a"], 0, { isPlaying: false });
      usePlayerStore.setState({ isFullScreen: true });
    });
    await screen.findByRole("dialog", { name: "Now playing" });
    await waitFor(() => expect(under().map(hidden)).toEqual([true, true, true]), { timeout: 3000 });
    act(() => usePlayerStore.setState({ isFullScreen: false }));
    expect(under().map(hidden)).toEqual([false, false, false]);
  });
});
