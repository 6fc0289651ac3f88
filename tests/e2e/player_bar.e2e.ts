import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";
import {
  accounts,
  click,
  fillIn,
  hold,
  goTo,
  inPage,
  press,
  recoverAfterFailedCases,
  serviceCall,
  shotsFolder,
  signIn,
  startE2eEnvironment,
  until,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
  type WindowState,
} from "./harness/index.ts";
import { childProcesses } from "./harness/processes.ts";

// The player bar, the mini player and the song lists in the real host, on one signed-in
// client: the bar plays test-service music, pauses, seeks, sets the volume, shuffles, repeats
// and likes; a rate-limited song lookup shows in the status banner; Ctrl+Shift+M shrinks the
// window to 420 × 168 in the bottom-right corner, kept above, and the way back gives the
// maximised window back; an album plays, likes and downloads from its rows, and a playlist
// sorts and finds.

const run = promisify(execFile);
const shots = shotsFolder("player-bar");
const offlineIndexKey = "tarvello:offline:v1";

interface TrackView {
  id: string;
  title: string;
  durationMs: number;
}

const bar = `document.querySelector('footer[aria-label="Playback controls"]')`;
const player = "window.__tarvelloPlayer.getState()";

// Sets a range input as the user's drag would: the value through the native setter, then input and change.
const setRange = (label: string, value: number) => `
  const input = ${bar}.querySelector('input[aria-label="${label}"]');
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  input.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerId: 1 }));
  setter.call(input, String(${value}));
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, button: 0, pointerId: 1 }));
  return null;`;

// Marks the first element of `selector` whose text is `text`, for a click by the harness.
const markByText = (client: TarvelloClient, selector: string, text: string) => untilInPage(
  client,
  `(() => { const found = [...document.querySelectorAll(${JSON.stringify(selector)})].find((el) => el.textContent.trim() === ${JSON.stringify(text)});
     if (found) found.setAttribute("data-e2e-target", ""); return !!found; })()`,
  `"${text}" in ${selector}`,
);
const marked = "[data-e2e-target]";
const unmark = `document.querySelectorAll("[data-e2e-target]").forEach((el) => el.removeAttribute("data-e2e-target")); return null;`;

// The rows of the song list called `label`: number, title and like state of each.
const rowsOf = (label: string) => `(() => {
  const grid = document.querySelector('[role="grid"][aria-label=${JSON.stringify(label)}]');
  const rows = grid ? [...grid.querySelectorAll('[role="row"][aria-label]')] : [];
  return rows.map((row) => ({
    title: row.getAttribute("aria-label"),
    number: row.querySelector('[role="gridcell"]').textContent.trim(),
    liked: row.querySelector('button[aria-pressed]')?.getAttribute("aria-pressed") === "true",
  }));
})()`;

describe("player bar, mini player and song lists", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let accessToken: string;
  let tracks: TrackView[];

  const service = <T,>(route: string): Promise<T> => serviceCall<T>(accessToken, "GET", route);
  const likedIds = async () => (await service<{ entries: { track: { id: string } }[] }>("/api/v1/library/liked")).entries.map((entry) => entry.track.id);
  const state = <T,>(expression: string) => inPage<T>(client, `const s = ${player}; return ${expression};`);

  before(async () => {
    await run("mkdir", ["-p", shots]);
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    accessToken = await signIn(client, accounts.listener);
    tracks = (await service<{ suggested: TrackView[] }>("/api/v1/home")).suggested;
    assert.ok(tracks.length >= 6, "the service suggests songs");
    await untilInPage(client, `!!${bar}`, "the player bar");
  });

  after(async () => {
    await fetch(`${environment?.service.url}/__test/faults`, { method: "DELETE" }).catch(() => undefined);
    await environment?.stop();
  });
  recoverAfterFailedCases();

  it("plays, pauses, seeks, sets the volume, shuffles, repeats and likes from the bar", async () => {
    const queue = tracks.slice(0, 3);
    // The songs are short: played once round, the first would end and give way to the next while
    // a step runs on a busy machine, and every later step would act on another song. Repeating
    // the one song holds it in place; the bar's repeat button goes round from there.
    await inPage(
      client,
      `for (let i = 0; i < 3 && ${player}.repeatMode !== "track"; i++) ${player}.cycleRepeatMode();
       ${player}.playTrack(${JSON.stringify(queue[0])}, { contextTracks: ${JSON.stringify(queue)}, context: { type: "queue", id: null, label: "Test" } });
       return null;`,
    );
    // The test service's songs are tones of 6 to 12 seconds: the length comes from the stream.
    const duration = await untilInPage<number>(client,
        `${bar}.textContent.includes(${JSON.stringify(queue[0].title)}) && !!${bar}.querySelector('button[aria-label="Pause"]') && ${player}.duration > 0 && ${player}.duration`,
        "the song to play with its length",
    );
    assert.ok(Math.abs(duration - queue[0].durationMs) < 500, `length ${duration} of a ${queue[0].durationMs} ms song`);
    // The artwork keeps to its square beside the title rather than covering the bar.
    const artwork = await untilInPage<{ width: number; height: number }>(client, `(() => { const box = ${bar}.querySelector("img")?.getBoundingClientRect(); return box && { width: box.width, height: box.height }; })()`, "the artwork",
    );
    assert.deepEqual(artwork, { width: 56, height: 56 });

    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Pause"]');
    await untilInPage(client, `!${player}.isPlaying && !!${bar}.querySelector('button[aria-label="Play"]')`, "the pause");

    // A quarter in: the crossfade into the song's next round starts half way in a song this
    // short, so it plays on from here for a while. The seek lands in the song and, once done,
    // in its audio element.
    const target = Math.floor(duration / 4 / 250) * 250;
    await inPage(client, setRange("Seek", target));
    const sought = await untilInPage<{ progress: number; element: number }>(client,
      `(() => { const s = ${player}; const audio = window.__crossfadeEngine.getActiveAudio(); const element = audio.currentTime * 1000;
         return !audio.seeking && Math.abs(s.progress - ${target}) < 300 && Math.abs(element - ${target}) < 300 && { progress: s.progress, element }; })()`,
      "the seek",
    );

    await inPage(client, setRange("Volume", 0.3));
    assert.equal(await state<number>("s.volume"), 0.3);

    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Enable shuffle"]');
    await untilInPage(client, `${player}.shuffle === "normal" && ${bar}.querySelector('button[aria-label="Enable smart shuffle"]').getAttribute("aria-pressed") === "true"`, "shuffle");
    // Round the repeat button: one song → off → the list → one song.
    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Disable repeat"]');
    await untilInPage(client, `${player}.repeatMode === "off" && !!${bar}.querySelector('button[aria-label="Enable repeat"][aria-pressed="false"]')`, "repeat off");
    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Enable repeat"]');
    await untilInPage(client, `${player}.repeatMode === "context" && !!${bar}.querySelector('button[aria-label="Enable repeat one"][aria-pressed="true"]')`, "repeat");
    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Enable repeat one"]');
    await untilInPage(client, `${player}.repeatMode === "track" && !!${bar}.querySelector('button[aria-label="Disable repeat"][aria-pressed="true"]')`, "repeat one");

    assert.deepEqual(
      await state<{ id: string; isPlaying: boolean; at: boolean }>(`({ id: s.nowPlaying.id, isPlaying: s.isPlaying, at: Math.abs(s.progress - ${target}) < 300 })`),
      { id: queue[0].id, isPlaying: false, at: true },
      "the paused song stays where it was put",
    );
    assert.ok(!(await likedIds()).includes(queue[0].id), "the suggested song starts unliked");
    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Save to your library"][aria-pressed="false"]');
    await untilInPage(client, `!!${bar}.querySelector('button[aria-label="Save to your library"][aria-pressed="true"]')`, "the like");
    // The button turns at once; the service's answer follows.
    await until("the service to have the like", async () => (await likedIds()).includes(queue[0].id));

    // Played again, the song goes on from the seek: the first position it reports once playing
    // is taken in the page, where no poll can come too late for it.
    await inPage(
      client,
      `window.__resumedFrom = null;
       const stop = window.__tarvelloPlayer.subscribe((s) => {
         if (s.isPlaying && s.progress !== ${sought.progress}) { window.__resumedFrom = s.progress; stop(); }
       });
       return null;`,
    );
    await click(client, 'footer[aria-label="Playback controls"] button[aria-label="Play"]');
    const resumed = await untilInPage<string>(client, `window.__resumedFrom !== null && String(window.__resumedFrom)`, "the song to play again");
    assert.ok(Number(resumed) >= target - 300, `played on from ${resumed} after the seek to ${target}, not from the start`);
    await untilInPage(client, `${player}.isPlaying && ${player}.progress > ${target + 200}`, "the song to go on from the seek");
    await client.screenshot(path.join(shots, "bar.png"));
  });

  it("takes a press on the play button whose icon changes before it is let go", async () => {
    // The button's icon follows the player (play, pause, the spinner of a stalled song), and may
    // change while a press is held: the press still counts once let go.
    await inPage(client, `${player}.playTrack(${JSON.stringify(tracks[1])}); return null;`);
    await untilInPage(client, `${player}.isPlaying && ${player}.status === "playing"`, "the song to play");
    await inPage(client, `${player}.pause(); return null;`);
    const button = 'footer[aria-label="Playback controls"] button[aria-label="Play"]';
    await untilInPage(client, `!!document.querySelector(${JSON.stringify(button)})`, "the play button");
    const held = await hold(client, button);
    await inPage(client, `${player}.resume(); return null;`);
    await untilInPage(client, `${player}.isPlaying && !!${bar}.querySelector('button[aria-label="Pause"]')`, "the pause icon under the held press");
    await held.release();
    await untilInPage(client, `!${player}.isPlaying && !!${bar}.querySelector('button[aria-label="Play"]')`, "the press to pause", 15_000);
  });

  it("shows a rate-limited song lookup in the status banner", async () => {
    // The page asks for "/api/songs"; the host's proxy sends that to the service's "/api/v1/songs".
    const rule = await fetch(`${environment.service.url}/__test/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ mode: "retry-after", arg: 30, path: "/api/v1/songs", times: 5 }),
    });
    assert.equal(rule.status, 200);
    await inPage(client, `${player}.playTrack(${JSON.stringify(tracks[5])}); return null;`);
    const text = await untilInPage<string>(client, `${bar}.querySelector('[role="status"]')?.textContent ?? ""`, "the banner");
    assert.match(text, /Too many requests/);
    assert.equal(await state<string>("s.error.code"), "rate_limited");
    await client.screenshot(path.join(shots, "banner.png"));
    await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
    await click(client, 'footer[aria-label="Playback controls"] [role="status"] button[aria-label="Dismiss"]');
    await untilInPage(client, `!${bar}.querySelector('[role="status"]') && ${player}.error === null`, "the banner to go");
  });

  it("shrinks to the mini player at the bottom right, kept above, and gives the maximised window back", async () => {
    const { workArea } = await inPage<{ workArea: { position: { x: number; y: number }; size: { width: number; height: number } } }>(
      client,
      `return await window.__TARVELLO_IPC__.invoke("plugin:window|current_monitor");`,
    );
    // Maximised: the flag and the size come from the window manager separately.
    const fills = (s: WindowState) => s.maximized && s.width === workArea.size.width && s.height === workArea.size.height;
    await inPage(client, `await window.__TARVELLO_IPC__.invoke("plugin:window|maximize"); return null;`);
    await until("the maximised window", async () => fills(await client.windowState()));
    const { stdout: windowIds } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(client.pid)], { env: client.env });
    const windowId = windowIds.trim().split(/\s+/)[0];
    const keptAbove = async () => /_NET_WM_STATE_ABOVE/.test((await run("xprop", ["-id", windowId, "_NET_WM_STATE"], { env: client.env })).stdout);
    assert.equal(await keptAbove(), false);

    const right = workArea.position.x + workArea.size.width - 24;
    const bottom = workArea.position.y + workArea.size.height - 24;
    // The keys go to the focused window: the page must have the focus (a click on the bar would
    // land on its play button or open the full-screen view).
    await untilInPage(client, "document.hasFocus()", "the page to have the keyboard focus");
    await press(client, "ctrl+shift+m");
    const placed = (s: WindowState) => !s.maximized && !s.fullscreen && s.width === 420 && s.height === 168 && s.x + s.width === right && s.y + s.height === bottom;
    await until(`the mini window with its bottom-right corner at ${right}, ${bottom}, kept above`, async () => placed(await client.windowState()) && (await keptAbove()));
    await untilInPage(client, `!!document.querySelector('section[aria-label="Mini player"] button[aria-label="Back to the full app"]')`, "the mini player view");
    // Still the size the mini player asked for once everything has settled.
    assert.deepEqual(await client.windowState().then((s) => [s.width, s.height]), [420, 168]);
    await client.screenshot(path.join(shots, "mini.png"));

    await click(client, 'button[aria-label="Back to the full app"]');
    let last: WindowState | null = null;
    await until("the maximised window again", async () => fills((last = await client.windowState()))).catch((error: Error) => {
      throw new Error(`${error.message}; last seen ${JSON.stringify(last)}, the work area ${JSON.stringify(workArea)}`);
    });
    assert.equal(await keptAbove(), false, "no longer kept above");
    await untilInPage(client, `!!${bar}`, "the full app");
  });

  it("gives the full window back when the page is loaded again after its web process ended in the mini player", async () => {
    const { workArea } = await inPage<{ workArea: { size: { width: number; height: number } } }>(
      client,
      `return await window.__TARVELLO_IPC__.invoke("plugin:window|current_monitor");`,
    );
    const fills = (s: WindowState) => s.maximized && s.width === workArea.size.width && s.height === workArea.size.height;
    // Maximised as the mini player's case leaves it, or maximised here when that case did not.
    if (!fills(await client.windowState())) await inPage(client, `await window.__TARVELLO_IPC__.invoke("plugin:window|maximize"); return null;`);
    await until("the maximised window", async () => fills(await client.windowState()));
    const { stdout: windowIds } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(client.pid)], { env: client.env });
    const windowId = windowIds.trim().split(/\s+/)[0];
    const xprop = async (property: string) => (await run("xprop", ["-id", windowId, property], { env: client.env })).stdout;
    const keptAbove = async () => /_NET_WM_STATE_ABOVE/.test(await xprop("_NET_WM_STATE"));

    await untilInPage(client, "document.hasFocus()", "the page to have the keyboard focus");
    await press(client, "ctrl+shift+m");
    await until("the mini window, kept above", async () => {
      const s = await client.windowState();
      return s.width === 420 && s.height === 168 && (await keptAbove());
    });
    await untilInPage(client, `!!document.querySelector('section[aria-label="Mini player"]')`, "the mini player view");

    await inPage(client, "window.__beforeTheEnd = true; return null;");
    const pids = await childProcesses(client.pid, "WebKitWebProces");
    assert.ok(pids.length > 0, "the client runs a web process");
    for (const pid of pids) process.kill(pid, "SIGKILL");
    await until("the page loaded again with the player bar", () =>
      inPage<boolean>(client, `return !window.__beforeTheEnd && !!${bar} && !document.querySelector('section[aria-label="Mini player"]');`).catch(() => false),
    );

    let last: WindowState | null = null;
    await until("the maximised window again", async () => fills((last = await client.windowState()))).catch((error: Error) => {
      throw new Error(`${error.message}; last seen ${JSON.stringify(last)}, the work area ${JSON.stringify(workArea)}`);
    });
    assert.equal(await keptAbove(), false, "no longer kept above");
    // Resizable again, no smaller than the full layout's minimum: GTK states both in the size hints.
    const hints = await xprop("WM_NORMAL_HINTS");
    assert.match(hints, /minimum size: 940 by 600/);
    assert.doesNotMatch(hints, /maximum size/);
  });

  it("plays, likes and downloads from an album's rows, and sorts and finds in a playlist", async () => {
    await inPage(client, `${player}.pause(); return null;`);
    await goTo(client, "/album/alb-02");
    const album = await untilInPage<{ title: string; number: string; liked: boolean }[]>(client, `${rowsOf("Harbor Lights")}.length === 5 && ${rowsOf("Harbor Lights")}`, "the album's rows");
    assert.deepEqual(album.map((row) => row.number), ["1", "2", "3", "4", "5"]);
    assert.equal(album[0].title, "Overdrive");
    await client.screenshot(path.join(shots, "album.png"));

    // Play: the third row plays in the album's context.
    await click(client, '[role="grid"][aria-label="Harbor Lights"] [role="row"][aria-label="Pulse Runner"] button[aria-label^="Play"]');
    const playing = await untilInPage<{ id: string; context: string }>(client, `${player}.isPlaying && ${player}.nowPlaying?.title === "Pulse Runner" && { id: ${player}.nowPlaying.id, context: ${player}.context.type }`, "the row to play",
    );
    assert.deepEqual([playing.id.replace(/^.*:/, ""), playing.context], ["trk-08", "album"]);
    // Paused, it stays the current song: played on, the album would reach the playlist's song
    // found below, whose number would then give way to the playing bars.
    await inPage(client, `${player}.pause(); return null;`);

    // Like: the second row's heart, kept by the service.
    const second = '[role="grid"][aria-label="Harbor Lights"] [role="row"][aria-label="Coastline 1986"]';
    assert.ok(!(await likedIds()).includes("trk-07"));
    await click(client, `${second} button[aria-label="Save to Liked Songs"]`);
    await untilInPage(client, `!!document.querySelector('${second} button[aria-label="Remove from Liked Songs"][aria-pressed="true"]')`, "the row's like");
    await until("the service to have the row's like", async () => (await likedIds()).includes("trk-07"));

    // Download: the row's menu stores the song, which the offline index then holds as done.
    await inPage(
      client,
      `const row = document.querySelector('${second}');
       const box = row.getBoundingClientRect();
       row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10, button: 2 }));
       return null;`,
    );
    await markByText(client, '[role="menu"] [role="menuitem"]', "Download");
    await click(client, marked);
    await inPage(client, unmark);
    const stored = await untilInPage<{ state: string; bytes: number }>(client,
        `(() => { const tracks = JSON.parse(localStorage.getItem(${JSON.stringify(offlineIndexKey)}) ?? "{}").tracks ?? {};
           const entry = Object.entries(tracks).find(([id]) => id.endsWith("trk-07"))?.[1];
           return entry && entry.state === "done" && entry; })()`,
        "the row's download",
    );
    assert.ok(stored.bytes > 0);

    // Sort and find in a playlist of the listener's; the playing row shows bars for its number, so find another.
    const playlists = await service<{ playlists: { id: string; name: string }[] }>("/api/v1/library");
    const night = playlists.playlists.find((playlist) => playlist.name === "Night Drive");
    assert.ok(night, "the listener has Night Drive");
    await goTo(client, `/playlist/${night.id}`);
    const custom = await untilInPage<{ title: string }[]>(client, `${rowsOf("Night Drive")}.length === 10 && ${rowsOf("Night Drive")}`, "the playlist's rows");
    await click(client, 'button[aria-label^="Sort songs:"]');
    await markByText(client, '[role="menu"] [role="menuitem"]', "Title");
    await click(client, marked);
    await inPage(client, unmark);
    const byTitle = await untilInPage<{ title: string }[]>(client, `!!document.querySelector('button[aria-label="Sort songs: Title"]') && ${rowsOf("Night Drive")}`, "the title sort");
    const titles = custom.map((row) => row.title);
    assert.deepEqual(byTitle.map((row) => row.title), [...titles].sort((a, b) => a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" })));

    await click(client, 'input[aria-label="Search in playlist"]');
    // The text goes in through the page: typed keys here were lost now and then under load
    // (the typed sign-in covers real typing).
    await fillIn(client, 'input[aria-label="Search in playlist"]', "arcade");
    const found = await untilInPage<{ title: string; number: string }[]>(client, `document.querySelector('input[aria-label="Search in playlist"]').value === "arcade" && ${rowsOf("Night Drive")}.length === 1 && ${rowsOf("Night Drive")}`, "the find");
    assert.equal(found[0].title, "Midnight Arcade");
    assert.equal(found[0].number, String(byTitle.findIndex((row) => row.title === "Midnight Arcade") + 1));
    await client.screenshot(path.join(shots, "playlist.png"));
  });
});
