// Browsing the catalogue in the real host against the test service: Discover plays a song from
// its shelves and leads to an album; the album (tinted header from its artwork) plays, is
// downloaded whole and starts its radio; the artist plays and stays followed after a restart of
// the page and starts its radio; a song and a genre play from their own screens; the radio screen
// shows the playing station, retunes it and plays the other station.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { inPage, pollPage, recoverAfterFailedCases, reloadPage, startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const indexKey = "tarvello:offline:v1";
const shots = path.join(tmpdir(), `tarvello-e2e-browse-${process.pid}`);

// The header's fall-back tints: pixels that could not be read, an image that failed.
const fallbackTints = ["#2c2c31", "#3f3f46"];

interface PlayerView {
  id: string | null;
  status: string;
  progress: number;
  context: { type: string; id: string | null; label: string | null };
}

/** Answers the first element matching `selector` whose text or label passes `test`, as a page expression. */
const find = (selector: string, test = "() => true") =>
  `[...document.querySelectorAll(${JSON.stringify(selector)})].find((element) => (${test})(element))`;

describe("browsing the catalogue in the host", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let accessToken: string;
  let album: { id: string; title: string };
  let artistName: string;
  let artistId: string;

  /** Reads from the service as the listener, or sends it `body` (as JSON, by POST). */
  const service = async <T>(route: string, body?: unknown): Promise<T> => {
    const answer = await fetch(`${environment.service.url.replace(/\/$/, "")}${route}`, {
      headers: { authorization: `Bearer ${accessToken}`, ...(body === undefined ? {} : { "content-type": "application/json" }) },
      ...(body === undefined ? {} : { method: "POST", body: JSON.stringify(body) }),
    });
    assert.equal(answer.status, 200, `${route} answered ${answer.status}`);
    return (await answer.json()) as T;
  };

  /** Goes to a top-level screen as the sidebar's links do. */
  const go = (pathname: string) =>
    inPage(client, `history.pushState({}, "", ${JSON.stringify(pathname)}); dispatchEvent(new PopStateEvent("popstate")); return null;`);

  /** Clicks the first element the expression finds once it shows, and answers what `pick` reads from it. */
  const clickWhenShown = async (what: string, expression: string, pick = "(element) => element.textContent") =>
    (await pollPage(client, what, `const element = ${expression}; if (!element) return null; const picked = (${pick})(element); element.click(); return picked || true;`)) as string;

  const heading = (text?: string) =>
    pollPage(client, `the heading ${text ?? ""}`, `const h = document.querySelector("h1")?.textContent?.trim(); return h && ${text === undefined ? "true" : `h === ${JSON.stringify(text)}`} ? h : null;`) as Promise<string>;

  /** Waits until the player plays (and has passed its first moments) under what `test` accepts; fails with what the client did then. */
  const playing = async (what: string, test: string) =>
    (await pollPage(
      client,
      `${what} did not play`,
      `const s = window.__tarvelloPlayer?.getState();
       const view = s && { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, context: s.context };
       return view && view.status === "playing" && view.progress > 200 && view.id !== null && (${test})(view) ? view : null;`,
    )) as PlayerView;

  const shot = (name: string) => client.screenshot(path.join(shots, `${name}.png`));

  before(async () => {
    mkdirSync(shots, { recursive: true });
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    const signedIn = await inPage<{ accessToken: string }>(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
    accessToken = signedIn.accessToken;
    await reloadPage(client);
    await heading();
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  /** The new release the first case opened; looked up at the service when that case did not get to it. */
  const theAlbum = async () => {
    if (!album) {
      const { newReleases } = await service<{ newReleases: { providerTrackId: string }[] }>("/api/v1/discover");
      const detail = await service<{ id: string; title: string; artists: { id: string; name: string }[] }>(`/api/v1/albums/${encodeURIComponent(newReleases[0].providerTrackId)}`);
      album = { id: detail.id, title: detail.title };
      [{ id: artistId, name: artistName }] = detail.artists;
    }
    return album;
  };
  /** On the album's screen, going there unless the case before left the client on it. */
  const onTheAlbum = async () => {
    const here = `/album/${encodeURIComponent((await theAlbum()).id)}`;
    if (!(await inPage<boolean>(client, `return location.pathname === ${JSON.stringify(here)};`))) await go(here);
    await heading(album.title);
  };
  /** On the album artist's screen, reached through the album's artist link as a listener does. */
  const onTheArtist = async () => {
    if (!(await inPage<boolean>(client, `return location.pathname.startsWith("/artist/");`))) {
      await onTheAlbum();
      await clickWhenShown("the album's artist link", `document.querySelector('[data-testid="main-scroll"] a[href^="/artist/"]')`);
    }
    await heading(artistName);
  };

  it("plays a song from a Discover shelf and opens a new release", async () => {
    await go("/discover");
    await heading("Discover");
    const label = await clickWhenShown(
      "a play button on the Trending now shelf",
      `document.querySelector('section[aria-label="Trending now"] button[aria-label^="Play "]')`,
      `(element) => element.getAttribute("aria-label")`,
    );
    const title = label.slice("Play ".length);
    const trending = await service<{ trending: { providerTrackId: string; title: string }[] }>("/api/v1/discover");
    const song = trending.trending.find((item) => item.title === title);
    assert.ok(song, `"${title}" is on the service's trending list`);
    await playing(title, `(view) => view.id.endsWith(${JSON.stringify(song.providerTrackId)})`);
    await shot("discover");

    const href = await clickWhenShown("a new release", `document.querySelector('section[aria-label="New releases"] a[href^="/album/"]')`, `(element) => element.getAttribute("href")`);
    const id = decodeURIComponent(href.slice("/album/".length));
    const detail = await service<{ id: string; title: string; artists: { id: string; name: string }[] }>(`/api/v1/albums/${encodeURIComponent(id)}`);
    album = { id: detail.id, title: detail.title };
    [{ id: artistId, name: artistName }] = detail.artists;
    await heading(album.title);
  });

  it("shows the album under a tint read from its artwork and plays it", async () => {
    await onTheAlbum();
    const tint = (await pollPage(
      client,
      "the header tint from the artwork",
      `const tint = document.querySelector('[data-testid="header-tint"]')?.dataset.tint; return tint && /^#[0-9a-f]{6}$/.test(tint) && !${JSON.stringify(fallbackTints)}.includes(tint) ? tint : null;`,
    )) as string;
    assert.match(tint, /^#[0-9a-f]{6}$/);

    await clickWhenShown("the album's play button", find("button", `(b) => b.getAttribute("aria-label") === ${JSON.stringify(`Play ${album.title}`)}`));
    await playing(album.title, `(view) => view.context.type === "album" && view.context.id === ${JSON.stringify(album.id)}`);
    await pollPage(client, "the album's button to offer a pause", `return !!document.querySelector(${JSON.stringify(`button[aria-label="Pause ${album.title}"]`)});`);
    await shot("album");
  });

  it("downloads the whole album into the offline folder", async () => {
    await onTheAlbum();
    const tracks = (await service<{ tracks: { id: string }[] }>(`/api/v1/albums/${encodeURIComponent(album.id)}`)).tracks.map((track) => track.id);
    await clickWhenShown("the album's download button", `document.querySelector(${JSON.stringify(`button[aria-label="Download ${album.title}"]`)})`);
    const key = `album:${album.id}`;
    const stored = (await pollPage(
      client,
      "every song of the album to be stored",
      `const index = JSON.parse(localStorage.getItem(${JSON.stringify(indexKey)}) ?? "{}");
       const collection = index.collections?.[${JSON.stringify(key)}];
       if (!collection) return null;
       const entries = collection.trackIds.map((id) => index.tracks?.[id]);
       if (!entries.every((entry) => entry?.state === "done")) return null;
       const files = [];
       for (const entry of entries) files.push({ verified: await window.__TARVELLO_IPC__.invoke("offline_verify", { fileName: entry.fileName, bytes: entry.bytes }), bytes: entry.bytes });
       return { kind: collection.kind, trackIds: collection.trackIds, files };`,
      60_000,
    )) as { kind: string; trackIds: string[]; files: { verified: boolean; bytes: number }[] };
    assert.equal(stored.kind, "album");
    assert.deepEqual(stored.trackIds, tracks);
    assert.ok(stored.files.every((file) => file.verified && file.bytes > 0), JSON.stringify(stored.files));
    await pollPage(client, "the button to offer removing the download", `return !!document.querySelector(${JSON.stringify(`button[aria-label="Remove download of ${album.title}"]`)});`);
  });

  it("plays the album's artist and keeps the follow after a restart of the page", async () => {
    await onTheAlbum();
    await onTheArtist();
    await clickWhenShown("the artist's play button", find("button", `(b) => b.getAttribute("aria-label") === ${JSON.stringify(`Play ${artistName}`)}`));
    await playing(artistName, `(view) => view.context.type === "artist"`);

    const follow = find('[data-testid="main-scroll"] button[aria-pressed]', `(b) => b.textContent === "Follow" || b.textContent === "Following"`);
    assert.equal(await inPage(client, `return ${follow}?.textContent ?? null;`), "Follow");
    await clickWhenShown("the follow button", follow);
    await pollPage(client, "the artist to be followed", `return ${follow}?.textContent === "Following" && !${follow}.disabled;`);
    await shot("artist");

    await reloadPage(client);
    await heading(artistName);
    await pollPage(client, "the follow to survive the restart", `return ${follow}?.textContent === "Following";`);

    // The artist's radio, from its menu: a first station of the listener.
    await clickWhenShown("the artist's menu button", `document.querySelector(${JSON.stringify(`button[aria-label="More options for ${artistName}"]`)})`);
    await clickWhenShown("the artist radio item", find('[role="menuitem"]', `(item) => item.textContent.includes("Go to artist radio")`));
    await playing("the artist's radio", `(view) => view.context.type === "radio" && view.context.label === ${JSON.stringify(`${artistName} Radio`)}`);
  });

  it("plays a song from its own screen", async () => {
    await onTheArtist();
    const title = await clickWhenShown("a song link", `document.querySelector('[data-testid="main-scroll"] a[href^="/track/"]')`);
    await heading(title);
    await clickWhenShown("the song's play button", find('[data-testid="main-scroll"] button', `(b) => b.getAttribute("aria-label") === ${JSON.stringify(`Play ${title}`)}`));
    const view = await playing(title, "() => true");
    const current = await inPage<string>(client, "return window.__tarvelloPlayer.getState().nowPlaying.title;");
    assert.equal(current, title, JSON.stringify(view));
    await pollPage(client, "the song's button to offer a pause", `return !!document.querySelector(${JSON.stringify(`[data-testid="main-scroll"] button[aria-label="Pause ${title}"]`)});`);
    await shot("track");
  });

  it("plays a genre opened from the search screen", async () => {
    await go("/search");
    const href = await clickWhenShown("a genre link", `document.querySelector('[data-testid="main-scroll"] a[href^="/genre/"]')`, `(element) => element.getAttribute("href")`);
    const slug = decodeURIComponent(href.slice("/genre/".length));
    const feed = await service<{ genre: { name: string } }>(`/api/v1/genres/${encodeURIComponent(slug)}`);
    await heading(feed.genre.name);
    await clickWhenShown("the genre's play button", find('[data-testid="main-scroll"] button', `(b) => b.getAttribute("aria-label") === ${JSON.stringify(`Play ${feed.genre.name}`)}`));
    await playing(feed.genre.name, `(view) => view.context.type === "radio" && view.context.id === ${JSON.stringify(`genre:${slug}`)}`);
    await shot("genre");
  });

  it("starts the album's radio, retunes it on the radio screen and plays another station", async () => {
    await go(`/album/${encodeURIComponent((await theAlbum()).id)}`);
    await heading(album.title);
    await clickWhenShown("the album's menu button", `document.querySelector(${JSON.stringify(`button[aria-label="More options for ${album.title}"]`)})`);
    await clickWhenShown("the album radio item", find('[role="menuitem"]', `(item) => item.textContent.includes("Go to album radio")`));
    const radio = await playing("the album's radio", `(view) => view.context.type === "radio" && !view.context.id.startsWith("genre:")`);
    const stationId = radio.context.id!;
    // The other station to play: the artist's, which the artist's case starts; started at the
    // service when that case did not get to it.
    const stations = async () => (await service<{ stations: { id: string; tune: { selection: string } }[] }>("/api/v1/radio")).stations;
    if (!(await stations()).some((station) => station.id !== stationId)) {
      await service("/api/v1/radio", { seedType: "artist", seedId: artistId });
    }

    await go("/radio");
    await pollPage(
      client,
      "the playing station as the featured one, with its next songs",
      `const featured = document.querySelector('section[aria-label="Featured station"]');
       return featured?.textContent.includes("Now playing") && document.body.textContent.includes("Up next on this station");`,
    );
    const queueAfter = () => `const s = window.__tarvelloPlayer.getState(); return s.queue.slice(s.queueIndex + 1).map((item) => item.track.id);`;
    const before = await inPage<string[]>(client, queueAfter());
    assert.ok(before.length > 0, "the station queues songs after the current one");

    await clickWhenShown("the featured station's tune button", find('section[aria-label="Featured station"] button', `(b) => b.textContent.trim() === "Tune"`));
    await clickWhenShown("the Discover selection", find('[role="dialog"] [role="radiogroup"][aria-label="Song selection"] [role="radio"]', `(r) => r.textContent.includes("Discover")`));
    await pollPage(client, "the tuning to be saved", `return document.querySelector('[role="dialog"] [role="status"]')?.textContent === "The songs after this one follow your tuning.";`);
    assert.equal((await stations()).find((station) => station.id === stationId)?.tune.selection, "discover");
    await shot("radio-tune");
    await inPage(client, `document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;`);
    await pollPage(client, "the tuning dialog to close", `return !document.querySelector('[role="dialog"]');`);
    await pollPage(client, "the featured station to show its tuning", `return [...document.querySelectorAll('section[aria-label="Featured station"] ul[aria-label="Tuning"] li')].some((li) => li.textContent === "Discover");`);

    // Another station of the list plays under its own id.
    const other = await clickWhenShown(
      "another station's play button",
      find(`[data-testid="main-scroll"] section li button[aria-label^="Play "]`, `(b) => b.closest("section").querySelector("h2")?.textContent === "Your stations" && !b.closest("li").textContent.includes(${JSON.stringify(radio.context.label ?? "")})`),
      `(element) => element.getAttribute("aria-label")`,
    );
    await playing(other, `(view) => view.context.type === "radio" && view.context.id !== ${JSON.stringify(stationId)}`);
    await shot("radio");
  });
});
