// Home and search in the real host, signed in as the test user: the home screen's grid
// with artwork through the image proxy, the title bar's search box, the search screen,
// and a song played from it.
import assert from "node:assert/strict";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  accounts,
  click,
  goTo,
  inPage,
  pollPage,
  press,
  recoverAfterFailedCases,
  signedInShell,
  signIn as signInThroughTheHost,
  startE2eEnvironment,
  type,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
} from "./harness/index.ts";

// Signs in through the host and tells the page, as the sign-in screen does.
const signIn = `
  for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
  const status = await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
  window.dispatchEvent(new CustomEvent("tarvello:auth-changed"));
  return status.signedIn;`;

const homeGrid = `
  const heading = document.querySelector("h1")?.textContent ?? "";
  const grid = document.querySelector('section[aria-label="Recently played"]');
  const images = [...(grid?.querySelectorAll("img") ?? [])];
  const loaded = images.filter((img) => img.complete && img.naturalWidth > 0);
  if (location.pathname !== "/home" || !/^Good /.test(heading) || images.length === 0 || loaded.length < images.length) return null;
  // The test service's artwork lives on the service itself (the image proxy takes only the
  // catalogue's outside hosts), so every image must come from there and nowhere else.
  return { heading, tiles: grid.querySelectorAll("li").length, fromService: loaded.every((img) => img.src.startsWith("http://127.0.0.1:47831/")) };`;

// React reads the input's value through its own setter; typing is stood in for by that
// setter and an input event.
const typeInBox = (text: string) => `
  const box = document.querySelector('input[type="search"][role="combobox"]');
  if (!box) return false;
  box.focus();
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, ${JSON.stringify(text)});
  box.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;

const suggestions = `
  const list = document.querySelector('[role="listbox"][aria-label="Search suggestions"]');
  const options = list ? [...list.querySelectorAll('[role="option"]')].map((o) => o.textContent) : [];
  return options.length > 1 ? options : null;`;

const pressEnter = `
  const box = document.querySelector('input[type="search"][role="combobox"]');
  box.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  return true;`;

const firstSongPlay = `
  if (location.pathname !== "/search") return null;
  const button = document.querySelector('[aria-labelledby="search-songs"] button[aria-label^="Play "]');
  if (!button) return null;
  const label = button.getAttribute("aria-label");
  button.click();
  return label;`;

describe("home and search in the host", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient();
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  /** Signs the listener in, unless the first case did. */
  const signedIn = async () => {
    if (!(await inPage<boolean>(client, `return ${signedInShell};`))) await signInThroughTheHost(client, accounts.listener);
  };

  it("shows the home grid with its artwork from the service", async () => {
    // The page is told of the sign-in by an event, which only a mounted page hears: on a busy
    // machine the bridge is there well before the sign-in screen.
    await pollPage(client, "the sign-in screen", `return document.querySelector("h1")?.textContent === "Log in to Tarvello";`);
    assert.equal(await client.evalInPage(signIn), true);
    const home = await pollPage(client, "the home grid with its artwork", homeGrid);
    assert.deepEqual({ ...(home as object), heading: undefined }, { heading: undefined, tiles: 7, fromService: true });
    const shot = await client.screenshot(path.join(tmpdir(), `tarvello-e2e-home-${process.pid}.png`));
    assert.ok(shot.width > 0);
  });

  it("suggests while typing in the title bar and shows the results on Enter", async () => {
    await signedIn();
    assert.equal(await client.evalInPage(typeInBox("ne")), true);
    const options = await pollPage(client, "the suggestions", suggestions);
    assert.ok(Array.isArray(options) && options[0] === "ne", `suggestions: ${JSON.stringify(options)}`);
    await client.evalInPage(pressEnter);
    const path_ = await pollPage(client, 'the search screen for "ne"', `return location.pathname + location.search === "/search?q=ne" && document.querySelector('[aria-labelledby="search-songs"]') ? location.search : null;`);
    assert.equal(path_, "?q=ne");
    await client.screenshot(path.join(tmpdir(), `tarvello-e2e-search-${process.pid}.png`));
  });

  it("plays a song of the results, whose button then offers to pause it", async () => {
    await signedIn();
    // The results of the case before, searched for again when it did not leave them.
    if (!(await inPage<boolean>(client, `return location.pathname === "/search";`))) await goTo(client, "/search?q=ne");
    const label = await pollPage(client, "a play button on the search results", firstSongPlay);
    assert.ok(typeof label === "string" && label.startsWith("Play "), `no play button: ${String(label)}`);
    const title = (label as string).slice("Play ".length);
    const pause = await pollPage(client, `the button "Pause ${title}"`, `return document.querySelector('[aria-label=${JSON.stringify(`Pause ${title}`)}]') ? true : null;`);
    assert.equal(pause, true, `"Pause ${title}" never showed`);
  });

  it("takes every key typed into the search box while a song plays on an album page, in order", async () => {
    await signedIn();
    const albumRow = (title: string) => `[role="grid"][aria-label="Harbor Lights"] [role="row"][aria-label="${title}"]`;
    await goTo(client, "/album/alb-02");
    await click(client, `${albumRow("Coastline 1986")} button[aria-label^="Play"]`);
    await untilInPage(client, `window.__tarvelloPlayer.getState().isPlaying && window.__tarvelloPlayer.getState().nowPlaying?.title === "Coastline 1986" && !!document.querySelector('${albumRow("Coastline 1986")} .now-playing-bars.is-playing')`, "the album's song to play");

    // The box starts empty (the search before left its query in it).
    const box = 'input[type="search"][role="combobox"]';
    assert.equal(await client.evalInPage(typeInBox("")), true);
    await click(client, box);
    await client.evalInPage(`window.__typedKeys = []; window.addEventListener("keydown", (event) => window.__typedKeys.push(event.key), true); return null;`);
    // A key a user types every 30 ms, then Escape: once Escape has arrived, every key before it has.
    const phrase = "harbor lights";
    await type(client, phrase, 30);
    await press(client, "Escape");
    const keys = await untilInPage<string[]>(client, `window.__typedKeys.includes("Escape") && window.__typedKeys`, "the typed keys to arrive");
    assert.deepEqual(keys, [...phrase, "Escape"]);
    assert.equal(await client.evalInPage(`return document.querySelector('${box}').value;`), phrase);
  });
});
