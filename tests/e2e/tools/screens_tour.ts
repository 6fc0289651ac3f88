// A tour of every screen in the real client, for people to look at: signed in as the test
// listener, every route of the router in the dark and the light theme at 940×600 and at the
// screen's 1920×1080, then the states a listener meets (the side panels and the full-screen
// player with a song, every read failing with a 500, the service cut off). It checks nothing
// and is not part of the suite; the screenshots go to $TARVELLO_SHOTS (default: a temp folder),
// one folder per theme and size.
//   cd tests && TARVELLO_BIN=$PWD/../build/ci-test/tarvello-desktop TARVELLO_SHOTS=/tmp/tour \
//     e2e/isolated.sh node --import tsx --test e2e/tools/screens_tour.ts
import { mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, it } from "node:test";
import { accounts, goTo, inPage, pollPage, reloadPage, serviceCall, setWindowSize, signIn, startE2eEnvironment, type E2eEnvironment } from "../harness/index.ts";

const shots = process.env.TARVELLO_SHOTS ?? path.join(tmpdir(), "tarvello-screens-tour");

function lastMonthKey(now = new Date()): string {
  const month = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1));
  return `${month.getUTCFullYear()}-${String(month.getUTCMonth() + 1).padStart(2, "0")}`;
}

// A path of the test world for each route with parameters (as in the page's route sweep).
const samplePaths: Record<string, string> = {
  "/album/:id": "/album/alb-02",
  "/artist/:id": "/artist/art-2",
  "/track/:id": "/track/trk-06",
  "/genre/:slug": "/genre/synthwave",
  "/folder/:id": "/folder/00000020-0000-4000-8000-000000000001",
  "/playlist/:id": "/playlist/00000010-0000-4000-8000-000000000001",
  "/playlist/:id/dna": "/playlist/00000010-0000-4000-8000-000000000001/dna",
  "/user/:handle": "/user/ada_friend",
  "/jam/:joinCode": "/jam/ADA123",
  "/blend/:inviteCode": "/blend/BlendInviteAdaListener01",
  "/capsule/:periodKey/time-listened": `/capsule/${lastMonthKey()}/time-listened`,
  "/capsule/:periodKey/artists": `/capsule/${lastMonthKey()}/artists`,
  "/capsule/:periodKey/tracks": `/capsule/${lastMonthKey()}/tracks`,
};
const stateRoutes = ["/home", "/playlist/:id", "/artist/:id", "/stats", "/library"];

let environment: E2eEnvironment;
before(async () => {
  environment = await startE2eEnvironment();
});
after(async () => {
  await environment?.stop();
});

async function fault(rule: object | null): Promise<void> {
  await fetch(`${environment.service.url}/__test/faults`, {
    method: rule ? "POST" : "DELETE",
    headers: { "content-type": "application/json" },
    body: rule ? JSON.stringify(rule) : undefined,
  });
}

it("photographs every screen", { timeout: 1_800_000 }, async () => {
  const client = await environment.launchClient();
  const token = await signIn(client, accounts.listener);
  const routes = await inPage<{ path: string; access: string }[]>(client, "return window.__tarvelloRoutes");
  const signedIn = routes.filter((route) => route.access === "signedIn").map((route) => route.path);
  const tracks = await Promise.all(["trk-20", "trk-21", "trk-22", "trk-06"].map(async (id) => (await serviceCall<{ track: unknown }>(token, "GET", `/api/v1/tracks/${id}`)).track));

  // The screen has its data, no skeleton and a quiet moment.
  const settle = () =>
    pollPage(
      client,
      "the screen to settle",
      `const client = window.__tarvelloQueryClient;
       if (document.querySelector('[aria-busy="true"][data-skeleton], [aria-label="Loading"]') || client.isFetching() > 0) return false;
       await new Promise((resolve) => setTimeout(resolve, 400));
       return true;`,
      8_000,
    ).catch(() => undefined);
  const shoot = async (dir: string, routePath: string, state = "") => {
    const name = (routePath.replace(/^\//, "").replace(/[/:]+/g, "_") || "root") + (state ? `--${state}` : "");
    await client.screenshot(path.join(dir, `${name}.png`));
  };
  const forget = () =>
    inPage(client, `window.__tarvelloQueryClient.removeQueries({ predicate: (query) => query.getObserversCount() === 0 }); return null;`);

  for (const theme of ["dark", "light"] as const) {
    await inPage(client, `localStorage.setItem("tarvello:appearance", JSON.stringify({ value: { mode: "${theme}" }, updatedAt: Date.now() + 3_600_000 })); return null;`);
    await reloadPage(client);
    await pollPage(client, `the ${theme} theme`, `return document.documentElement.dataset.theme === "${theme}" && !!window.__tarvelloPlayer`);
    await inPage(client, `window.__tarvelloPlayer.getState().playTrack(${JSON.stringify(tracks[0])}, { contextTracks: ${JSON.stringify(tracks)}, context: { type: "playlist", id: null, label: "Evening Mix" } }); window.__tarvelloPlayer.getState().pause(); return null;`);
    for (const [width, height] of [
      [940, 600],
      [1920, 1080],
    ] as const) {
      const dir = path.join(shots, `${theme}-${width}x${height}`);
      await mkdir(dir, { recursive: true });
      await setWindowSize(client, width, height);
      for (const route of signedIn) {
        await goTo(client, samplePaths[route] ?? route);
        await settle();
        await shoot(dir, route);
      }
      for (const route of ["/home", "/playlist/:id"]) {
        await goTo(client, samplePaths[route] ?? route);
        for (const [state, toggle] of [
          ["queue-panel", "toggleQueuePanel"],
          ["now-playing-panel", "toggleNowPlayingPanel"],
        ] as const) {
          await inPage(client, `window.__tarvelloSidePanels.getState().${toggle}(); return null;`);
          await settle();
          await shoot(dir, route, state);
          await inPage(client, `window.__tarvelloSidePanels.getState().${toggle}(); return null;`);
        }
      }
      await inPage(client, `window.__tarvelloPlayer.setState({ isFullScreen: true }); return null;`);
      await settle();
      await shoot(dir, "/home", "full-screen-player");
      await inPage(client, `window.__tarvelloPlayer.setState({ isFullScreen: false }); return null;`);

      for (const [state, rule] of [
        ["error", { mode: "server-error", path: "/api/v1/", method: "GET", times: 10_000 }],
        ["service-cut-off", { mode: "drop", path: "/api/v1/", method: "GET", times: 10_000 }],
      ] as const) {
        await goTo(client, "/queue");
        await forget();
        await fault(rule);
        for (const route of stateRoutes) {
          await goTo(client, samplePaths[route] ?? route);
          await settle();
          await shoot(dir, route, state);
        }
        await fault(null);
      }
    }
  }
  await client.stop();
});
