// The now-playing views in the real host with test-service music, in one launch: the bar opens
// the full-screen view with the window in full screen; the synced lyrics follow the song and
// seek on a click; a preset in "Equalizer & sound" changes what the effects chain puts out;
// the view's queue panel is edited by keys, by removing and by playing an item;
// Escape closes the panel, then the view; the side panel shows the song and its artist.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { applyPresetToEffects, builtInPresets, defaultAudioEffects, equalizerResponse } from "../../web/src/features/player/audioEffects.ts";
import { installTap, pitchOf } from "./harness/audio.ts";
import {
  click,
  imageStats,
  inPage,
  pageWaitMs,
  pollPage,
  press,
  recoverAfterFailedCases,
  reloadPage,
  shotsFolder,
  startE2eEnvironment,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
  type WindowState,
} from "./harness/index.ts";

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const shots = shotsFolder("now-playing");

const bar = 'footer[aria-label="Playback controls"]';
const view = '[role="dialog"][aria-label="Now playing"]';
const lyricLines = `${view} [role="region"][aria-label="Lyrics"] button`;
const upcomingRows = `${view} aside[aria-label="Queue"] [role="grid"][aria-label="Next in queue"] [role="row"]`;
/** The upcoming song at `position` (from 0) of the queue panel's list, which draws only the rows near its view. */
const upcomingRow = (position: number) => `${view} aside[aria-label="Queue"] [role="grid"][aria-label="Next in queue"] [data-row-position="${position}"] [role="row"]`;
const sidePanel = 'aside[aria-label="Now Playing View"]';

interface TrackView {
  id: string;
  title: string;
  artists: { id: string; name: string }[];
}

// "Coastline 1986" of "Harbor Lights" (Neon Harbor): a 311 Hz tone of 12 s, with four lyric
// lines 1.5 s apart; the rest of the album and "Second Wave" follow it in the queue.
const songId = "trk-07";
const songHz = pitchOf(7);

// Marks the first element under `scope` whose text is `text` with a data attribute, so that
// the pointer can be sent to it; answers its selector.
async function markByText(client: TarvelloClient, scope: string, text: string, mark: string): Promise<string> {
  const found = `[...document.querySelectorAll(${JSON.stringify(scope)})].find((element) => element.textContent.trim() === ${JSON.stringify(text)})`;
  await untilInPage(client, `(() => { const found = ${found}; found?.setAttribute("data-e2e", ${JSON.stringify(mark)}); return !!found; })()`, `"${text}" in ${scope}`);
  return `[data-e2e=${JSON.stringify(mark)}]`;
}

async function waitForWindow(client: TarvelloClient, ok: (state: WindowState) => boolean, what: string): Promise<WindowState> {
  let last: WindowState | undefined;
  for (const deadline = Date.now() + pageWaitMs; Date.now() < deadline; ) {
    last = await client.windowState();
    if (ok(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}: ${JSON.stringify(last)}`);
}

describe("the now-playing views in the real host", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let queued: TrackView[];

  const shoot = async (name: string) => {
    const file = path.join(shots, `${name}.png`);
    await client.screenshot(file);
    assert.ok(imageStats(file).luminanceVariance > 5, `the screenshot ${file} is blank`);
  };
  const player = <T>(expression: string) => inPage<T>(client, `const s = window.__tarvelloPlayer.getState(); return ${expression};`);
  const upcomingIds = () => player<string[]>("s.queue.slice(s.queueIndex + 1).map((item) => item.track.id)");
  const activeLine = () =>
    inPage<number>(client, `return [...document.querySelectorAll(${JSON.stringify(lyricLines)})].findIndex((line) => line.getAttribute("aria-current") === "true");`);

  /** Puts the tap on the page's output and plays the song, repeated on its own. */
  const playTheSong = async (target: TarvelloClient) => {
    assert.equal(await installTap(target), "running");
    // The song repeats, so that it is still the one playing however long a step takes.
    await inPage(
      target,
      `const queue = ${JSON.stringify(queued)};
       const store = window.__tarvelloPlayer;
       store.getState().playTrack(queue.find((t) => t.id === ${JSON.stringify(songId)}), { contextTracks: queue, context: { type: "album", id: "alb-02", label: "Harbor Lights" } });
       for (let turn = 0; turn < 3 && store.getState().repeatMode !== "track"; turn += 1) store.getState().cycleRepeatMode();
       if (store.getState().repeatMode !== "track") throw new Error("the repeat button's turns never reached repeating the song: " + store.getState().repeatMode);
       return null;`,
    );
    await untilInPage(target, `(() => { const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === ${JSON.stringify(songId)} && s.status === "playing" && s.progress > 0; })()`, "the song to play");
  };

  before(async () => {
    await mkdir(shots, { recursive: true });
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    const signedIn = await inPage<{ accessToken: string }>(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
    const album = async (id: string) =>
      ((await (await fetch(`${environment.service.url}/api/v1/albums/${id}`, { headers: { authorization: `Bearer ${signedIn.accessToken}` } })).json()) as { tracks: TrackView[] }).tracks;
    queued = [...(await album("alb-02")), ...(await album("alb-10"))];
    await reloadPage(client);
    await untilInPage(client, `!!document.querySelector(${JSON.stringify(bar)})`, "the player bar");
    await playTheSong(client);
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases(playTheSong);

  /** Opens the full-screen view from the bar, unless a case before left it open. */
  const inTheView = async () => {
    if (!(await inPage<boolean>(client, `return !!document.querySelector(${JSON.stringify(view)});`))) {
      await click(client, `${bar} button[aria-label="Full screen view"]`);
    }
    await untilInPage(client, `!!document.querySelector(${JSON.stringify(view)})?.querySelector("h1")?.textContent`, "the view");
    await waitForWindow(client, (state) => state.fullscreen, "the window in full screen");
  };
  const queuePanel = `${view} aside[aria-label="Queue"]`;
  /** The view with its queue panel open. */
  const inTheQueuePanel = async () => {
    await inTheView();
    if (!(await inPage<boolean>(client, `return !!document.querySelector(${JSON.stringify(queuePanel)});`))) {
      await click(client, await markByText(client, `${view} section[aria-label="Player controls"] button`, "Queue", "queue-button"));
    }
    await untilInPage(client, `document.querySelectorAll(${JSON.stringify(upcomingRows)}).length >= 5`, "the queue panel");
  };
  /**
   * Presses a key of a keyboard drag and waits for the drag's announcement of it: each key acts
   * on where the one before left the item, so a key pressed before the page took the one before
   * would move it from the same place again.
   */
  const dragKey = async (key: string) => {
    const said = `document.querySelector(${JSON.stringify(`${queuePanel} [aria-live="assertive"]`)})?.textContent ?? ""`;
    const before = await inPage<string>(client, `return ${said};`);
    await press(client, key);
    await untilInPage(client, `${said} !== ${JSON.stringify(before)}`, `the drag to take ${key}`);
  };

  it("opens the full-screen view from the bar with the window in full screen", async () => {
    await inTheView();
    assert.equal(await inPage(client, `return document.querySelector(${JSON.stringify(view)}).querySelector("h1").textContent;`), "Coastline 1986");
    await shoot("view");
  });

  it("follows the song in the synced lyrics and seeks to a clicked line", async () => {
    await inTheView();
    await click(client, `${view} [aria-label="Player actions"] button[aria-label="Lyrics"]`);
    await untilInPage(client, `document.querySelectorAll(${JSON.stringify(lyricLines)}).length === 4`, "the lyric lines");
    // The highlighted line moves on with the song (it repeats, so it may start anywhere).
    const first = await activeLine();
    await pollPage(
      client,
      "the highlighted line to move on",
      `const lines = [...document.querySelectorAll(${JSON.stringify(lyricLines)})];
       const now = lines.findIndex((line) => line.getAttribute("aria-current") === "true");
       return now !== ${first} && now >= 0;`,
    );
    await click(client, `${view} button[aria-label="Pause"]`);
    await untilInPage(client, `window.__tarvelloPlayer.getState().status === "paused"`, "the pause");

    // Paused, a click on a line puts the song at that line's time, and the line lights up.
    for (const [line, timeMs] of [[3, 4500], [1, 1500]] as const) {
      await click(client, `${lyricLines}:nth-child(${line + 1})`);
      const at = (await pollPage(
        client,
        `the seek to ${timeMs} ms`,
        `const audio = window.__crossfadeEngine.getActiveAudio();
         return Math.abs(audio.currentTime * 1000 - ${timeMs}) < 100 && Math.abs(window.__tarvelloPlayer.getState().progress - ${timeMs}) < 100 && audio.currentTime;`,
      )) as number;
      assert.ok(Math.abs(at * 1000 - timeMs) < 100);
      await pollPage(client, `line ${line} to light up`, `return document.querySelectorAll(${JSON.stringify(lyricLines)})[${line}]?.getAttribute("aria-current") === "true";`);
    }
    await shoot("lyrics");
    await click(client, `${view} button[aria-label="Play"]`);
    await untilInPage(client, `window.__tarvelloPlayer.getState().status === "playing"`, "the song to play again");
  });

  it("changes the sound with a preset from Equalizer & sound", async () => {
    await inTheView();
    await click(client, `${view} [aria-label="Player actions"] button[aria-label="More options"]`);
    await click(client, await markByText(client, '[role="menuitem"]', "Equalizer & sound", "sound-item"));
    const dialog = '[role="dialog"][aria-label="Equalizer & sound"], [role="dialog"][aria-labelledby]';
    await untilInPage(client, `[...document.querySelectorAll(${JSON.stringify(dialog)})].some((d) => d.textContent.includes("Equalizer"))`, "the sound dialog");

    // The engine keeps a range input horizontal whatever its writing mode: the band sliders
    // must take its vertical slider look, or their knobs do not show the gains.
    const band = await inPage<{ writingMode: string; appearance: string }>(
      client,
      `const style = getComputedStyle(document.querySelector('[role="group"][aria-label="Equalizer bands"] input'));
       return { writingMode: style.writingMode, appearance: style.webkitAppearance };`,
    );
    assert.ok(band.writingMode.startsWith("vertical") || band.appearance === "slider-vertical", `the band sliders lie flat: ${JSON.stringify(band)}`);

    const levelWith = async (name: string) => {
      const chip = await markByText(client, `${dialog} button`, name, `preset-${name}`);
      await click(client, chip);
      await untilInPage(client, `document.querySelector(${JSON.stringify(chip)}).getAttribute("aria-pressed") === "true"`, `${name} chosen`);
      // The chain's gains glide to their new values; a settled reading follows.
      await inPage(client, "await new Promise((r) => setTimeout(r, 400)); return null;");
      return inPage<number>(client, `return await window.__toneLevel(${songHz});`);
    };
    const flat = await levelWith("Flat");
    const metal = await levelWith("Metal");
    const curve = (id: string) => equalizerResponse(applyPresetToEffects(defaultAudioEffects, builtInPresets.find((p) => p.id === id)!), [songHz])[0]!;
    const expected = curve("metal") - curve("flat");
    assert.ok(flat > -80, `the song should sound: ${flat} dB`);
    assert.ok(Math.abs(metal - flat - expected) < 1.5, `"Metal" changed the tone by ${(metal - flat).toFixed(2)} dB, the curve says ${expected.toFixed(2)} dB`);
    await shoot("sound");

    // The dialog has Escape first; the view stays open behind it.
    await press(client, "Escape");
    await untilInPage(client, `![...document.querySelectorAll(${JSON.stringify(dialog)})].some((d) => d.textContent.includes("Equalizer"))`, "the sound dialog to close");
    assert.equal(await inPage(client, `return !!document.querySelector(${JSON.stringify(view)});`), true);
  });

  it("edits the queue in the view's panel", async () => {
    await inTheQueuePanel();
    const start = await upcomingIds();

    // By keys: Space lifts the focused third item, the arrows move it to the top, Space drops it.
    await inPage(client, `document.querySelector(${JSON.stringify(upcomingRow(2))}).focus(); return null;`);
    for (const key of ["space", "Up", "Up", "space"]) await dragKey(key);
    await pollPage(client, "the item moved by keys to come next", `const s = window.__tarvelloPlayer.getState(); return s.queue[s.queueIndex + 1]?.track.id === ${JSON.stringify(start[2])};`);
    assert.deepEqual(await upcomingIds(), [start[2], start[0], start[1], ...start.slice(3)]);

    // Removing an item keeps the song playing.
    const removed = queued.find((track) => track.id === start[1])!;
    await inPage(client, `document.querySelector(${JSON.stringify(upcomingRow(2))}).focus(); return null;`);
    await click(client, `${view} aside[aria-label="Queue"] button[aria-label=${JSON.stringify(`Remove ${removed.title} from queue`)}]`);
    await pollPage(client, "the removal", `return !window.__tarvelloPlayer.getState().queue.some((item) => item.track.id === ${JSON.stringify(start[1])});`);
    assert.deepEqual(await upcomingIds(), [start[2], start[0], ...start.slice(3)]);
    assert.equal(await player<string>("s.nowPlaying.id"), songId);
    await shoot("queue");

    // Playing an upcoming item plays it now.
    const chosen = queued.find((track) => track.id === start[2])!;
    await inPage(client, `document.querySelector(${JSON.stringify(upcomingRow(0))}).focus(); return null;`);
    await click(client, `${view} aside[aria-label="Queue"] button[aria-label=${JSON.stringify(`Play ${chosen.title}`)}]`);
    const playing = (await pollPage(
      client,
      "the chosen item to play",
      `const s = window.__tarvelloPlayer.getState();
       return s.nowPlaying?.id === ${JSON.stringify(chosen.id)} && { upcoming: s.queue.slice(s.queueIndex + 1).map((item) => item.track.id), repeat: s.repeatMode, context: s.context };`,
    )) as { upcoming: string[] };
    assert.deepEqual(playing.upcoming, [start[0], ...start.slice(3)], JSON.stringify(playing));
  });

  it("closes the queue panel on the first Escape and the view on the second, leaving full screen", async () => {
    await inTheQueuePanel();
    await press(client, "Escape");
    await untilInPage(client, `!document.querySelector(${JSON.stringify(queuePanel)})`, "the queue panel to close");
    assert.equal((await client.windowState()).fullscreen, true);
    assert.equal(await inPage(client, `return !!document.querySelector(${JSON.stringify(view)});`), true);

    await press(client, "Escape");
    await untilInPage(client, `!document.querySelector(${JSON.stringify(view)}) && !window.__tarvelloPlayer.getState().isFullScreen`, "the view to close");
    await waitForWindow(client, (state) => !state.fullscreen, "the window to leave full screen");
  });

  it("shows the playing song and its artist in the side panel, and opens the queue from it", async () => {
    await click(client, `${bar} button[aria-label="Now Playing View"]`);
    const playing = await player<string>("s.nowPlaying.title");
    const shown = (await pollPage(
      client,
      "the side panel with its artist",
      `const panel = document.querySelector(${JSON.stringify(sidePanel)});
       const about = panel?.querySelector('section[aria-label="About the artist"]');
       return about && panel.querySelector("a")?.textContent === ${JSON.stringify(playing)} && { about: about.textContent, title: panel.querySelector("h2").textContent };`,
    )) as { about: string; title: string };
    assert.match(shown.about, /Neon Harbor/);
    // Grouped as in English whatever the system's locale (the test display has none).
    assert.match(shown.about, /455,000 monthly listeners/);
    assert.equal(shown.title, "Harbor Lights");
    await shoot("side-panel");

    await click(client, await markByText(client, `${sidePanel} button`, "Open Queue", "open-queue"));
    await untilInPage(client, `!document.querySelector(${JSON.stringify(sidePanel)}) && !!document.querySelector('aside[aria-label="Queue"]')`, "the queue panel in place of the side panel");
  });

  it("counts the artist screen's monthly listeners with the same grouping as the side panel", async () => {
    await inPage(client, `history.pushState({}, "", "/artist/art-2"); dispatchEvent(new PopStateEvent("popstate")); return null;`);
    const meta = await pollPage(
      client,
      "the artist screen's header",
      `const heading = [...document.querySelectorAll("h1")].find((h) => h.textContent === "Neon Harbor");
       const ownText = (e) => [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join("").trim();
       return heading && [...document.querySelectorAll("main *")].map(ownText).find((text) => /monthly listeners/.test(text));`,
    );
    // The test display has no locale: the count is still grouped, as the user's language writes it.
    assert.equal(meta, "455,000 monthly listeners");
    await shoot("artist-screen");
  });
});
