import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  accounts,
  fillIn,
  inPage,
  recoverAfterFailedCases,
  reloadPage,
  shotsFolder,
  signedInShell,
  signIn,
  startE2eEnvironment,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
} from "./harness/index.ts";

// The page's download manager in the real host: a song waiting in the offline index is
// downloaded after start-up through the service's offline source, stays stored after a
// restart of the page, plays from its stored file, and is listed on the downloads screen. What
// one account leaves on the computer, its waiting downloads among it, is not the next account's.

const indexKey = "tarvello:offline:v1";
const otherAccountsIndexKey = "tarvello:offline:v1:accounts";
const searchBox = 'input[aria-label="Search"]';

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
    // Signed in as a person is, so the page has taken the account as its own before the index
    // below is written: an index whose account the page cannot know waits, read by nobody.
    const accessToken = await signIn(client, accounts.listener);
    const home = (await (
      await fetch(`${environment.service.url}/api/v1/home`, { headers: { authorization: `Bearer ${accessToken}` } })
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
    await client.screenshot(path.join(shotsFolder("offline-page"), "downloads.png"));
  });

  it("keeps the listener's recent searches and waiting downloads from ada, and downloads them at the listener's next sign-in", async () => {
    const token = await signIn(client, accounts.listener);
    const listenerId = await inPage<string>(client, `return localStorage.getItem("tarvello:local-account");`);
    for (const text of ["Harbor secret", "Juniper"]) {
      await fillIn(client, searchBox, text);
      await inPage(client, `document.querySelector(${JSON.stringify(searchBox)}).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })); return null;`);
    }
    await untilInPage(client, `localStorage.getItem("tarvello-search-history")?.includes("Juniper")`, "the listener's recent searches");

    // Signed out, a song is left waiting in the listener's index.
    const home = (await (
      await fetch(`${environment.service.url}/api/v1/home`, { headers: { authorization: `Bearer ${token}` } })
    ).json()) as { suggested: { id: string; title: string }[] };
    const track = home.suggested[1];
    assert.ok(track, "the service suggests a second song");
    await inPage(client, `await window.__TARVELLO_IPC__.invoke("auth_logout", {}); return null;`);
    await reloadPage(client);
    await untilInPage(client, `!!document.querySelector('input[name="email"]')`, "the sign-in form");
    const waiting = {
      version: 1,
      account: listenerId,
      tracks: { [track.id]: { track, state: "queued", pins: ["track"], fileName: null, bytes: 0, attempts: 0, error: null, addedAt: Date.now() } },
      collections: {},
      settings: { wifiOnly: true, offlineMode: false, backupEnabled: false, backupLimit: 50 },
    };
    await inPage(client, `localStorage.setItem(${JSON.stringify(indexKey)}, ${JSON.stringify(JSON.stringify(waiting))}); return null;`);

    // Ada signs in on the sign-in screen of the same page.
    await inPage(
      client,
      `const form = document.querySelector('input[name="email"]').form;
       form.querySelector('input[name="email"]').value = ${JSON.stringify(accounts.ada.email)};
       form.querySelector('input[name="password"]').value = ${JSON.stringify(accounts.ada.password)};
       form.requestSubmit();
       return null;`,
    );
    await untilInPage(client, signedInShell, "ada's signed-in shell");
    await untilInPage(client, `window.__tarvelloDownloads?.().store.getState().started`, "ada's downloads to start");
    const adaSees = await inPage<{ songs: string[]; listenersSong: string | undefined; history: string | null; recent: string[] }>(
      client,
      `document.querySelector(${JSON.stringify(searchBox)}).focus();
       await new Promise((resolve) => requestAnimationFrame(resolve));
       const others = JSON.parse(localStorage.getItem(${JSON.stringify(otherAccountsIndexKey)}) ?? "{}");
       return {
         songs: Object.keys(window.__tarvelloDownloads().store.getState().index.tracks),
         listenersSong: others[${JSON.stringify(listenerId)}]?.tracks?.[${JSON.stringify(track.id)}]?.state,
         history: localStorage.getItem("tarvello-search-history"),
         recent: [...document.querySelectorAll('[aria-label$=" from recent searches"]')].map((b) => b.getAttribute("aria-label")),
       };`,
    );
    assert.deepEqual(adaSees.songs, [], "ada's downloads hold none of the listener's songs");
    assert.equal(adaSees.listenersSong, "queued", "the listener's song waits, untouched");
    assert.ok(!adaSees.history?.includes("Juniper"), `ada's recent searches: ${adaSees.history}`);
    assert.deepEqual(adaSees.recent, []);

    // The listener's next sign-in takes the waiting song up again, under the listener's session.
    await signIn(client, accounts.listener);
    await untilInPage(
      client,
      `(() => { const index = JSON.parse(localStorage.getItem(${JSON.stringify(indexKey)}) ?? "{}");
         return index.account === ${JSON.stringify(listenerId)} && index.tracks?.[${JSON.stringify(track.id)}]?.state === "done"; })()`,
      "the listener's waiting song to download",
    );
  });
});
