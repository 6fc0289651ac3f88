import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { inPage, recoverAfterFailedCases, reloadPage, startE2eEnvironment, untilInPage, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";

// The page's download manager in the real host: a song waiting in the offline index is
// downloaded after start-up through the service's offline source, stays stored after a
// restart of the page, plays from its stored file, and is listed on the downloads screen.

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const indexKey = "tarvello:offline:v1";

describe("offline page", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  it("downloads a waiting song, keeps it across a reload, plays it from the folder and lists it", async () => {
    const signedIn = await inPage<{ accessToken: string }>(
      client,
      `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`,
    );
    const home = (await (
      await fetch(`${environment.service.url}/api/v1/home`, { headers: { authorization: `Bearer ${signedIn.accessToken}` } })
    ).json()) as { suggested: { id: string; title: string }[] };
    const track = home.suggested[0];
    assert.ok(track, "the service suggests a song");

    const waiting = {
      version: 1,
      tracks: { [track.id]: { track, state: "queued", pins: ["track"], fileName: null, bytes: 0, attempts: 0, error: null, addedAt: Date.now() } },
      collections: {},
      settings: { wifiOnly: true, offlineMode: false, backupEnabled: false, backupLimit: 50 },
    };
    await inPage(client, `localStorage.setItem(${JSON.stringify(indexKey)}, ${JSON.stringify(JSON.stringify(waiting))}); return null;`);
    await reloadPage(client);

    const stored = await untilInPage<{ fileName: string; bytes: number }>(
      client,
      `(() => { const entry = JSON.parse(localStorage.getItem(${JSON.stringify(indexKey)}) ?? "{}").tracks?.[${JSON.stringify(track.id)}]; return entry && entry.state === "done" && entry; })()`,
      "the download",
    );
    assert.ok(stored.bytes > 0);
    assert.match(stored.fileName, /\.audio$/);

    // A new page finds the stored song verified and still done.
    await reloadPage(client);
    const kept = await inPage<{ state: string; verified: boolean; fileName: string }>(
      client,
      `const entry = JSON.parse(localStorage.getItem(${JSON.stringify(indexKey)})).tracks[${JSON.stringify(track.id)}];
       const verified = await window.__TARVELLO_IPC__.invoke("offline_verify", { fileName: entry.fileName, bytes: entry.bytes });
       return { state: entry.state, verified, fileName: entry.fileName };`,
    );
    assert.deepEqual(kept, { state: "done", verified: true, fileName: stored.fileName });

    await inPage(
      client,
      `const folder = await window.__TARVELLO_IPC__.invoke("offline_directory");
       const asset = "asset://localhost/" + encodeURIComponent(folder.replaceAll("\\\\", "/") + "/" + ${JSON.stringify(stored.fileName)});
       window.__storedSong = new Audio(URL.createObjectURL(await (await fetch(asset)).blob()));
       await window.__storedSong.play();
       return null;`,
    );
    const played = await untilInPage<number>(client, "window.__storedSong.currentTime > 0.2 && window.__storedSong.currentTime", "the stored song to play");
    await inPage(client, "window.__storedSong.pause(); return null;");
    assert.ok(played > 0.2, `played to ${played}`);

    await inPage(client, `history.pushState({}, "", "/downloads"); dispatchEvent(new PopStateEvent("popstate")); return null;`);
    const screenText = await untilInPage<string>(
      client,
      "/Downloaded songs • 1/.test(document.body.innerText) && / free\\n/.test(document.body.innerText) && document.body.innerText",
      "the downloads screen with the free space",
    );
    assert.match(screenText, /1 song • [\d.]+ (GB|MB) free/);
    await client.screenshot("/tmp/offline-page-downloads.png");
  });
});
