// The library in the real host, signed in as the test listener, with real input: a playlist made
// from the side bar's Create menu, songs added from its search, its details edited and its
// description cleared, made public and (with a failing save) private, moved into a new folder; the
// side bar reordered with a pointer drag and from the keyboard; songs liked and unliked (a failing like
// comes back); a second playlist deleted. The service keeps it all: a reload shows it again, and
// the library, folder, playlist, liked-songs and recents screens open with their rows.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  click,
  clientReport,
  drag,
  goTo,
  inPage,
  messageShown,
  pageWaitMs,
  press,
  recoverAfterFailedCases,
  reloadPage,
  setWindowSize,
  shotsFolder,
  startE2eEnvironment,
  type,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
} from "./harness/index.ts";

// The hero tile's ground while its artwork has no colour (the page's own fall-back).
const heroFallbackColor = "#2a2a31";
const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const shots = shotsFolder("library");

const sidebar = `nav[aria-label="Your Library"]`;
const entryLink = (id: string) => `${sidebar} [data-entry-id="${id}"] a`;

interface Detail {
  detail: { name: string; description: string | null; visibility: string; entries: { track: { id: string; title: string } }[] } | null;
}
interface Library {
  playlists: { id: string; name: string }[];
  folders: { id: string; name: string; playlistIds: string[] }[];
  sidebarOrder: string[] | null;
}

// Records every toast the page shows, in order, so that a quick one is not missed between polls.
const recordToasts = `
  window.__toasts = [];
  new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.addedNodes) {
      if (!(node instanceof Element)) continue;
      const toast = node.matches('[role="status"], [role="alert"]') ? node : null;
      if (toast && toast.closest('[data-testid="toast-viewport"]')) window.__toasts.push({ role: toast.getAttribute("role"), text: toast.textContent });
    }
  }).observe(document.body, { childList: true, subtree: true });
  return null;`;

describe("the library in the host", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let token: string;
  let playlistId: string;
  let folderId: string;
  let likedTrack: { id: string; title: string };

  const page = <T>(body: string) => inPage<T>(client, body);
  const wait = <T>(check: string, what: string) => untilInPage<T>(client, check, what);
  const api = async <T>(route: string): Promise<T> => {
    const answer = await fetch(`${environment.service.url}${route}`, { headers: { authorization: `Bearer ${token}` } });
    assert.equal(answer.status, 200, `${route} answered ${answer.status}`);
    return (await answer.json()) as T;
  };
  const fault = async (rule: object) => {
    const answer = await fetch(`${environment.service.url}/__test/faults`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(rule) });
    assert.equal(answer.status, 200);
  };
  /** Waits until the service's answer passes `ok`, and answers it. */
  const serviceState = async <T>(route: string, ok: (value: T) => boolean, what: string): Promise<T> => {
    let last: T | undefined;
    for (const deadline = Date.now() + pageWaitMs; Date.now() < deadline; await new Promise((resolve) => setTimeout(resolve, 100))) {
      last = await api<T>(route);
      if (ok(last)) return last;
    }
    throw new Error(`the service never held ${what}: ${JSON.stringify(last)}\n${await clientReport(client, `the service never held ${what}`)}`);
  };
  /** Waits for a toast shown after the `seen` first ones, and answers its role and text. */
  const toastAfter = (seen: number, what: string) =>
    wait<{ role: string; text: string }>(`window.__toasts.length > ${seen} && window.__toasts[${seen}]`, what);
  const toastCount = () => page<number>("return window.__toasts.length;");
  /** Marks the first element of `selector` whose text is `text`, for a real click on it. */
  const byText = async (selector: string, text: string): Promise<string> => {
    await wait(
      `(() => {
        document.querySelectorAll("[data-e2e-target]").forEach((element) => element.removeAttribute("data-e2e-target"));
        const found = [...document.querySelectorAll(${JSON.stringify(selector)})].find((element) => element.textContent.trim().startsWith(${JSON.stringify(text)}));
        found?.setAttribute("data-e2e-target", "");
        return !!found;
      })()`,
      `"${text}" in ${selector}`,
    );
    return "[data-e2e-target]";
  };
  const menuItem = (text: string) => byText('[role="menu"] [role="menuitem"]', text);
  const shot = async (name: string) => {
    await page("await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return null;");
    await client.screenshot(path.join(shots, `${name}.png`));
  };
  /** Replaces a field's text by typing, as a user does: select all, then the new text (none clears it). */
  const retype = async (selector: string, text: string) => {
    await click(client, selector);
    await press(client, "ctrl+a");
    await press(client, "BackSpace");
    if (text !== "") await type(client, text);
    await wait(`document.querySelector(${JSON.stringify(selector)})?.value === ${JSON.stringify(text)}`, `the field to read "${text}"`);
  };
  const openEntryMenu = async (id: string) => {
    await click(client, entryLink(id), pageWaitMs, 3);
    await wait(`!!document.querySelector('[role="menu"] [role="menuitem"]')`, "the entry's menu");
  };
  const visibilityItem = async (id: string) => {
    await openEntryMenu(id);
    const label = await page<string>(`return [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((item) => item.textContent.trim()).find((text) => text.startsWith("Make ")) ?? "";`);
    await press(client, "Escape");
    return label;
  };

  before(async () => {
    await mkdir(shots, { recursive: true });
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    const signedIn = await page<{ accessToken: string }>(
      `for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
       return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`,
    );
    token = signedIn.accessToken;
    await reloadPage(client);
    await wait(`document.querySelectorAll('${sidebar} [data-entry-id]').length > 2`, "the side bar's entries");
    await page(recordToasts);
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases((loaded) => inPage(loaded, recordToasts));

  // What the first cases make, put at the service directly (and the page loaded again to show
  // it) when they did not get that far, so that the later cases start from it either way.
  const send = async <T>(method: string, route: string, body: object): Promise<T> => {
    const answer = await fetch(`${environment.service.url}${route}`, {
      method,
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify(body),
    });
    assert.ok(answer.ok, `${method} ${route} answered ${answer.status}`);
    return (await answer.json()) as T;
  };
  const showMadeAtTheService = async () => {
    await reloadPage(client);
    await wait(`document.querySelectorAll('${sidebar} [data-entry-id]').length > 2`, "the side bar's entries");
    await page(recordToasts);
  };
  /** The "Road Trip" playlist with two songs. */
  const thePlaylist = async () => {
    const made = playlistId ? await api<Detail>(`/api/v1/playlists/${playlistId}`) : null;
    if (made?.detail?.name === "Road Trip" && made.detail.entries.length >= 2) return;
    playlistId ??= (await send<{ id: string }>("POST", "/api/v1/playlists", { name: "Road Trip" })).id;
    await send("PATCH", `/api/v1/playlists/${playlistId}`, { name: "Road Trip" });
    type Song = { id: string; title: string; artists: { name: string }[]; durationMs: number; artworkUrl: string | null };
    const { detail } = await api<Detail>(`/api/v1/playlists/${playlistId}`);
    const { suggested } = await api<{ suggested: Song[] }>("/api/v1/home");
    for (const song of suggested.slice(0, 2 - detail!.entries.length)) {
      const track = { providerTrackId: song.id, title: song.title, artistNames: song.artists.map((artist) => artist.name).join(", "), durationMs: song.durationMs, artworkUrl: song.artworkUrl };
      await send("POST", `/api/v1/playlists/${playlistId}/tracks`, { track });
    }
    await showMadeAtTheService();
  };
  /** The playlist at the side bar's top level, out of any folder an earlier case put it in. */
  const thePlaylistInTheSideBar = async () => {
    await thePlaylist();
    const holding = (await api<Library>("/api/v1/library")).folders.filter((f) => f.playlistIds.includes(playlistId));
    if (holding.length === 0) return;
    for (const f of holding) await send("DELETE", `/api/v1/library/folders/${f.id}/playlists`, { playlistId });
    await showMadeAtTheService();
  };
  /** The "Trips" folder holding the playlist. */
  const theFolder = async () => {
    await thePlaylist();
    const { folders } = await api<Library>("/api/v1/library");
    const folder = folders.find((f) => f.id === folderId) ?? folders.find((f) => f.name === "Trips");
    folderId = folder?.id ?? (await send<{ id: string }>("POST", "/api/v1/library/folders", { name: "Trips" })).id;
    if (folder?.playlistIds.includes(playlistId)) return;
    await send("POST", `/api/v1/library/folders/${folderId}/playlists`, { playlistId });
    await showMadeAtTheService();
  };
  /** The playlist's first song, liked. */
  const theLikedSong = async () => {
    await thePlaylist();
    likedTrack ??= (await api<Detail>(`/api/v1/playlists/${playlistId}`)).detail!.entries[0]!.track;
    const { entries } = await api<{ entries: { track: { id: string } }[] }>("/api/v1/library/liked");
    if (entries.some((entry) => entry.track.id === likedTrack.id)) return;
    await send("POST", "/api/v1/library/likes", { trackId: likedTrack.id });
    await showMadeAtTheService();
  };

  it("makes a playlist from the Create menu, fills it from its search and edits its details", async () => {
    const seen = await toastCount();
    await click(client, `${sidebar} button[aria-label="Create"]`);
    await click(client, await menuItem("Playlist"));
    const created = await wait<string>(`location.pathname.startsWith("/playlist/") && location.pathname.slice("/playlist/".length)`, "the new playlist's page");
    playlistId = decodeURIComponent(created);
    assert.deepEqual(await toastAfter(seen, "the creation toast"), { role: "status", text: "Playlist added to your library" });
    const fresh = await api<Detail>(`/api/v1/playlists/${playlistId}`);
    assert.match(fresh.detail!.name, /^My Playlist #\d+$/);
    await wait(`!!document.querySelector('${entryLink(playlistId)}')`, "the new playlist in the side bar");

    // Two songs from the playlist's own search.
    await click(client, 'section[aria-label="Suggestions"] input[aria-label="Search for songs"]');
    await type(client, "ne");
    for (let added = 1; added <= 2; added++) {
      await click(client, 'section[aria-label="Suggestions"] button[aria-label^="Add "]:not([disabled])');
      await serviceState<Detail>(`/api/v1/playlists/${playlistId}`, (d) => d.detail!.entries.length === added, `${added} songs in the playlist`);
    }
    await shot("playlist-filled");
    // Bringing the buttons into view scrolled nothing that must stay put: the layout is where it was.
    assert.deepEqual(await page(`const layout = document.querySelector('[data-testid="app-layout"]'); return [layout.scrollLeft, layout.scrollTop];`), [0, 0]);

    // Edit details from the side bar's menu: a name and a description, then the description cleared.
    for (const [name, description] of [["Road Trip", "Songs for the car"], ["Road Trip", ""]] as const) {
      const before = await toastCount();
      await openEntryMenu(playlistId);
      await click(client, await menuItem("Edit details"));
      await wait(`!!document.querySelector('[role="dialog"] input[aria-label="Name"]')`, "the edit dialog");
      await retype('[role="dialog"] input[aria-label="Name"]', name);
      await retype('[role="dialog"] textarea[aria-label="Description"]', description);
      await click(client, await byText('[role="dialog"] button[type="submit"]', "Save"));
      assert.deepEqual(await toastAfter(before, "the edit's toast"), { role: "status", text: "Playlist updated" });
      const saved = await serviceState<Detail>(`/api/v1/playlists/${playlistId}`, (d) => d.detail!.name === name, `the name "${name}"`);
      assert.equal(saved.detail!.description, description === "" ? null : description);
      await wait(`!document.querySelector('[role="dialog"]')`, "the dialog to close");
    }
    await wait(`document.querySelector('${entryLink(playlistId)}')?.textContent.includes("Road Trip")`, "the new name in the side bar");
  });

  it("makes the playlist public, and a failed save to private comes back with an error", async () => {
    await thePlaylist();
    assert.equal(await visibilityItem(playlistId), "Make public");
    let seen = await toastCount();
    await openEntryMenu(playlistId);
    await click(client, await menuItem("Make public"));
    assert.deepEqual(await toastAfter(seen, "the public toast"), { role: "status", text: "Playlist is now public" });
    await serviceState<Detail>(`/api/v1/playlists/${playlistId}`, (d) => d.detail!.visibility === "public", "the public playlist");

    await fault({ mode: "server-error", path: `/api/v1/playlists/${playlistId}`, method: "PATCH" });
    seen = await toastCount();
    await openEntryMenu(playlistId);
    await click(client, await menuItem("Make private"));
    assert.deepEqual(await toastAfter(seen, "the failure toast"), { role: "alert", text: "Couldn't change who can see this playlist. Try again." });
    await shot("visibility-failed");
    assert.equal(await visibilityItem(playlistId), "Make private", "the playlist is shown public again");
    assert.equal((await api<Detail>(`/api/v1/playlists/${playlistId}`)).detail!.visibility, "public");
  });

  it("makes a folder and moves the playlist into it from its menu", async () => {
    await thePlaylist();
    let seen = await toastCount();
    await click(client, `${sidebar} button[aria-label="Create"]`);
    await click(client, await menuItem("Folder"));
    await click(client, '[role="dialog"] input[aria-label="Folder name"]');
    await type(client, "Trips");
    await press(client, "Return");
    assert.deepEqual(await toastAfter(seen, "the folder toast"), { role: "status", text: "Folder created" });
    const library = await serviceState<Library>("/api/v1/library", (l) => l.folders.some((f) => f.name === "Trips"), "the folder");
    folderId = library.folders.find((f) => f.name === "Trips")!.id;
    await wait(`!!document.querySelector('${entryLink(folderId)}')`, "the folder in the side bar");

    seen = await toastCount();
    await openEntryMenu(playlistId);
    await click(client, await menuItem("Move to folder"));
    await click(client, await byText('[role="menu"][aria-label="Move to folder"] [role="menuitem"]', "Trips"));
    assert.deepEqual(await toastAfter(seen, "the move toast"), { role: "status", text: "Moved to \u2068Trips\u2069" });
    await serviceState<Library>("/api/v1/library", (l) => l.folders.find((f) => f.id === folderId)!.playlistIds.includes(playlistId), "the playlist in the folder");
    // Filed playlists leave the side bar's top level.
    await wait(`!document.querySelector('${entryLink(playlistId)}')`, "the filed playlist to leave the top level");
  });

  it("reorders the side bar with a pointer drag and from the keyboard, and keeps the order on the service", async () => {
    await theFolder();
    // Two neighbouring movable entries, neither a playlist the other (a folder) would take in.
    const pair = await page<[string, string] | null>(
      `const entries = [...document.querySelectorAll('${sidebar} [data-entry-id]')]
         .filter((entry) => !entry.querySelector('[aria-label="Pinned"]'))
         .map((entry) => ({ id: entry.dataset.entryId, href: entry.querySelector("a").getAttribute("href") }));
       for (let i = 0; i + 1 < entries.length; i++) {
         const kinds = [entries[i].href, entries[i + 1].href].map((href) => href.split("/")[1]).sort().join();
         if (kinds !== "folder,playlist") return [entries[i].id, entries[i + 1].id];
       }
       return null;`,
    );
    assert.ok(pair, "two movable entries in the side bar");
    const [first, second] = pair;
    const dy = await page<number>(
      `const from = document.querySelector('${entryLink(first)}').getBoundingClientRect();
       const to = document.querySelector('${entryLink(second)}').getBoundingClientRect();
       return Math.round((to.top + to.height / 2 - from.top - from.height / 2) * devicePixelRatio);`,
    );
    const path_ = await page<string>("return location.pathname;");
    // Let go once the drag says it is over the neighbour: a release the page takes before it has
    // drawn the moves drops the entry where it started.
    const said = `[...document.querySelectorAll('[id^="DndLiveRegion"]')].map((region) => region.textContent).join("|")`;
    await drag(client, entryLink(first), 0, dy, {
      beforeRelease: () => wait(`${said}.includes(${JSON.stringify(`over droppable area ${second}`)})`, "the drag over the neighbouring entry"),
    });
    await wait(
      `(() => { const ids = [...document.querySelectorAll('${sidebar} [data-entry-id]')].map((entry) => entry.dataset.entryId); return ids.indexOf(${JSON.stringify(second)}) < ids.indexOf(${JSON.stringify(first)}); })()`,
      "the new order in the side bar",
    );
    // The drop's click does not also open the dragged entry.
    assert.equal(await page<string>("return location.pathname;"), path_);
    const stored = await serviceState<Library>(
      "/api/v1/library",
      (l) => (l.sidebarOrder ?? []).indexOf(second) >= 0 && l.sidebarOrder!.indexOf(second) < l.sidebarOrder!.indexOf(first),
      "the new order",
    );
    assert.ok(stored.sidebarOrder!.includes(folderId), "the order names every movable entry");

    // From the keyboard: Space picks the entry up, the arrow moves it past its neighbour, Space drops it.
    await page(`document.querySelector('${entryLink(second)}').focus(); return null;`);
    await press(client, "space");
    await press(client, "Down");
    await shot("sidebar-keyboard-drag");
    await press(client, "space");
    await wait(
      `(() => { const ids = [...document.querySelectorAll('${sidebar} [data-entry-id]')].map((entry) => entry.dataset.entryId); return ids.indexOf(${JSON.stringify(first)}) < ids.indexOf(${JSON.stringify(second)}); })()`,
      "the order moved back from the keyboard",
    );
    await serviceState<Library>("/api/v1/library", (l) => l.sidebarOrder!.indexOf(first) < l.sidebarOrder!.indexOf(second), "the order moved back");
  });

  it("likes and unlikes songs, and a failed like comes back", async () => {
    await thePlaylist();
    const detail = await api<Detail>(`/api/v1/playlists/${playlistId}`);
    likedTrack = detail.detail!.entries[0]!.track;
    type Liked = { entries: { track: { id: string } }[] };
    const holds = (state: boolean) => (l: Liked) => l.entries.some((e) => e.track.id === likedTrack.id) === state;
    const initially = holds(true)(await api<Liked>("/api/v1/library/liked"));
    const rowLike = `[role="row"][aria-label=${JSON.stringify(likedTrack.title)}] button[aria-pressed]`;
    if (!(await page<boolean>(`return !!document.querySelector(${JSON.stringify(rowLike)});`))) await goTo(client, `/playlist/${encodeURIComponent(playlistId)}`);
    const heart = (state: boolean) =>
      wait(`(() => { const button = document.querySelector(${JSON.stringify(rowLike)}); return button?.getAttribute("aria-pressed") === "${state}" && !button.disabled; })()`, `the heart ${state ? "on" : "off"}`);
    await heart(initially);

    // Each press flips the heart and the service's record.
    for (const state of [!initially, initially]) {
      await click(client, rowLike);
      await heart(state);
      await serviceState<Liked>("/api/v1/library/liked", holds(state), state ? "the like" : "the unlike");
    }

    // A refused like: the heart flips at once, then comes back; the service holds what it held.
    await fault({ mode: "server-error", path: "/api/v1/library/likes", method: "POST" });
    await click(client, rowLike);
    await heart(initially);
    const { rules } = (await (await fetch(`${environment.service.url}/__test/faults`)).json()) as { rules: unknown[] };
    assert.deepEqual(rules, [], "the like reached the service and was refused");
    assert.ok(holds(initially)(await api<Liked>("/api/v1/library/liked")));

    // Liked at the end, for Liked Songs below.
    if (!initially) {
      await click(client, rowLike);
      await heart(true);
      await serviceState<Liked>("/api/v1/library/liked", holds(true), "the like");
    }
  });

  it("deletes a playlist from the side bar", async () => {
    await click(client, `${sidebar} button[aria-label="Create"]`);
    await click(client, await menuItem("Playlist"));
    const created = await wait<string>(
      `location.pathname.startsWith("/playlist/") && decodeURIComponent(location.pathname.slice("/playlist/".length)) !== ${JSON.stringify(playlistId)} && location.pathname.slice("/playlist/".length)`,
      "the second playlist's page",
    );
    const doomed = decodeURIComponent(created);
    await wait(`!!document.querySelector('${entryLink(doomed)}')`, "the second playlist in the side bar");
    const seen = await toastCount();
    await openEntryMenu(doomed);
    await click(client, await menuItem("Delete"));
    await click(client, await byText('[role="dialog"] button', "Delete"));
    // The create toast may be drawn again meanwhile (its viewport drawn anew), so the delete's is
    // looked for among the toasts since, not as the first of them.
    const told = await wait<{ role: string; text: string }[]>(`window.__toasts.slice(${seen}).some((toast) => toast.text !== "Playlist added to your library") && window.__toasts.slice(${seen})`, "the delete toast");
    assert.deepEqual(told.find((toast) => toast.text !== "Playlist added to your library"), { role: "status", text: "Playlist deleted" });
    await wait(`!document.querySelector('${entryLink(doomed)}') && location.pathname !== "/playlist/${created}"`, "the playlist to leave the side bar and its page");
    const gone = await fetch(`${environment.service.url}/api/v1/playlists/${doomed}`, { headers: { authorization: `Bearer ${token}` } });
    assert.equal(gone.status, 404);
  });

  it("shows it all again after a reload, and the library screens open with their rows", async () => {
    await theFolder();
    await theLikedSong();
    // No stored order (the reordering case failed) leaves nothing to compare, not a broken case.
    const order = (await api<Library>("/api/v1/library")).sidebarOrder ?? [];
    await reloadPage(client);
    await wait(`document.querySelectorAll('${sidebar} [data-entry-id]').length > 2`, "the side bar's entries");
    const shownOrder = await page<string[]>(`return [...document.querySelectorAll('${sidebar} [data-entry-id]')].map((entry) => entry.dataset.entryId);`);
    const movable = shownOrder.filter((id) => order.includes(id));
    assert.deepEqual(movable, order.filter((id) => movable.includes(id)), "the side bar shows the stored order");
    await shot("sidebar-after-reload");

    // The folder screen lists the filed playlist; the playlist keeps its name and songs.
    await click(client, entryLink(folderId));
    await wait(`location.pathname === "/folder/${encodeURIComponent(folderId)}" && document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Road Trip")`, "the folder screen with the playlist");
    await shot("folder");
    await click(client, await byText('[data-testid="main-scroll"] a', "Road Trip"));
    await wait(`location.pathname === "/playlist/${encodeURIComponent(playlistId)}" && document.querySelectorAll('[role="row"][aria-label]').length >= 2`, "the playlist's rows");
    await wait(`!!document.querySelector(${JSON.stringify(`[role="row"][aria-label=${JSON.stringify(likedTrack.title)}] button[aria-pressed="true"]`)})`, "the kept like");
    await shot("playlist");

    await click(client, entryLink("liked-songs"));
    await wait(`location.pathname === "/liked" && !!document.querySelector(${JSON.stringify(`[role="grid"][aria-label="Liked Songs"] [role="row"][aria-label=${JSON.stringify(likedTrack.title)}]`)})`, "the liked song on Liked Songs");
    // Its header shows the page's own Liked Songs artwork.
    await wait(`[...document.querySelectorAll('[data-testid="main-scroll"] header img')].some((img) => img.src.endsWith("/liked-songs.png") && img.complete && img.naturalWidth > 0)`, "the Liked Songs artwork");
    await shot("liked");

    await click(client, '[data-testid="main-scroll"] a[href="/library"]');
    await wait(`location.pathname === "/library" && document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Trips")`, "the library screen with the folder");
    await shot("library");
    await click(client, '[data-testid="main-scroll"] a[href="/recents"]');
    await wait(`location.pathname === "/recents" && document.querySelectorAll('[role="grid"][aria-label^="Played "] [role="row"]').length > 0`, "the recents rows");
    await shot("recents");
  });

  // The owner's title is a button (it opens "Edit details"), whose lines the web view does not
  // clamp by itself: 120 characters in short words ran on for ten lines on a small window.
  it("keeps the owner's 120-character playlist name to three lines, with the play button in the main area", async () => {
    await thePlaylist();
    const name = Array.from({ length: 20 }, (_, i) => `ab${i}de`).join(" ").slice(0, 120);
    await send("PATCH", `/api/v1/playlists/${playlistId}`, { name });
    await setWindowSize(client, 940, 600);
    // Loaded afresh: a playlist screen seen before would show its kept copy of the old name.
    await page(`history.replaceState(null, "", ${JSON.stringify(`/playlist/${encodeURIComponent(playlistId)}`)}); return null;`);
    await reloadPage(client);
    await wait(`document.querySelector('[data-testid="main-scroll"] h1 button')?.title === ${JSON.stringify(name)}`, "the long name in the header");
    const shown = await page<{ lines: number; playBottom: number; mainBottom: number; text: string }>(`
      await document.fonts.ready;
      const title = document.querySelector('[data-testid="main-scroll"] h1 button');
      const play = document.querySelector(${JSON.stringify(`button[aria-label=${JSON.stringify(`Play ${name}`)}]`)});
      return {
        lines: title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight),
        playBottom: play.getBoundingClientRect().bottom,
        mainBottom: document.querySelector('[data-testid="main-scroll"]').getBoundingClientRect().bottom,
        text: title.textContent,
      };`);
    await shot("playlist-long-name-940");
    assert.ok(shown.lines <= 3.2, `the name takes ${shown.lines.toFixed(1)} lines`);
    assert.ok(shown.playBottom <= shown.mainBottom, `the play button ends at ${shown.playBottom}, below the main area's ${shown.mainBottom}`);
    // Cut on the screen only: the button is named by the whole of it.
    assert.equal(shown.text, name);
    await send("PATCH", `/api/v1/playlists/${playlistId}`, { name: "Road Trip" });
  });

  it("looks finished in the light theme on a small window and in the dark on a large one", async () => {
    await theFolder();
    await theLikedSong();
    // Each look starts on its own screen, whatever screen the case before left.
    const show = async (size: { width: number; height: number } | null, mode: "light" | "dark", route: string) => {
      await page(`
        history.replaceState(null, "", ${JSON.stringify(route)});
        localStorage.setItem("tarvello:appearance", JSON.stringify({ value: { mode: "${mode}" }, updatedAt: Date.now() + 60_000 }));
        ${size ? `await window.__TARVELLO_IPC__.invoke("plugin:window|unmaximize");
        await window.__TARVELLO_IPC__.invoke("plugin:window|set_size", { size: ${JSON.stringify(size)} });` : `await window.__TARVELLO_IPC__.invoke("plugin:window|maximize");`}
        return null;`);
      await reloadPage(client);
      await wait(`document.documentElement.dataset.theme === "${mode}" && document.querySelectorAll('${sidebar} [data-entry-id]').length > 2`, `the ${mode} side bar`);
    };
    await show({ width: 940, height: 600 }, "light", "/recents");
    await wait(`location.pathname === "/recents" && document.querySelectorAll('[role="grid"][aria-label^="Played "] [role="row"]').length > 0`, "the recents rows");
    await shot("recents-940-light");
    await click(client, entryLink("liked-songs"));
    await wait(`location.pathname === "/liked" && document.querySelectorAll('[role="grid"][aria-label="Liked Songs"] [role="row"][aria-label]').length > 0`, "Liked Songs' rows");
    await shot("liked-940-light");
    await click(client, entryLink(folderId));
    await wait(`document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Road Trip")`, "the folder screen");
    await shot("folder-940-light");

    await show(null, "dark", `/folder/${encodeURIComponent(folderId)}`);
    await wait(`innerWidth >= 1900 && document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Road Trip")`, "the folder screen on the large window");
    await shot("folder-1920-dark");
    await click(client, '[data-testid="main-scroll"] a[href="/library"]');
    await wait(`location.pathname === "/library" && document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Trips")`, "the library screen");
    await shot("library-1920-dark");
  });

  // The library read failing (a 500), or every read of the service cut off at a start, leaves
  // the side bar and the library screen with the library read before, kept from the last run.
  it("keeps the library on screen when its read fails and when a start finds the service cut off", async () => {
    await theFolder();
    const liked = (await api<{ likedTracksCount: number }>("/api/v1/library")).likedTracksCount;
    const likedLine = `document.querySelector('${entryLink("liked-songs")}')?.textContent ?? ""`;
    await wait(`!!localStorage.getItem("tarvello:library-cache:v1")?.includes(${JSON.stringify(folderId)})`, "the kept library");
    const cases = [
      { name: "library-500", rules: [{ mode: "server-error", path: "/api/v1/library", method: "GET", times: 1000 }] },
      { name: "service-cut-off", rules: [{ mode: "drop", path: "/api/v1/", method: "GET", times: 5000 }] },
    ];
    try {
      for (const { name, rules } of cases) {
        for (const rule of rules) await fault(rule);
        await page(`history.pushState({}, "", "/library"); return null;`);
        await reloadPage(client);
        await wait(`document.querySelector('${entryLink(folderId)}')?.textContent.includes("Trips")`, `the kept folder in the side bar (${name})`);
        await wait(`${likedLine}.includes("${liked} songs")`, `the kept Liked Songs count (${name})`);
        await wait(
          `location.pathname === "/library" && document.querySelector('[data-testid="main-scroll"]')?.textContent.includes("Trips")`,
          `the library screen with the kept folder (${name})`,
        );
        await shot(`library-${name}`);
        await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
      }
    } finally {
      await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
    }
  });

  // Artwork the listener saw stays on screen when a start finds the service cut off: the web
  // view's cache keeps the pictures, also those the page reads a second time for their colour
  // (the hero's), and the hero gets its colour again.
  it("keeps the artwork of the shelves seen before, and the hero's colour, when a start finds the service cut off", async () => {
    // The drawn pictures of the service's artwork in the main area, by address.
    const drawnArtwork = `[...new Set([...document.querySelectorAll('[data-testid="main-scroll"] img')]
      .filter((image) => /\\/(media\\/art|api\\/image)\\//.test(image.src) && image.complete && image.naturalWidth > 0)
      .map((image) => image.src))]`;
    const hero = `(() => {
      const ground = document.querySelector("[data-hero-color]");
      const image = ground?.querySelector("img");
      return ground && image?.complete && image.naturalWidth > 0 && ground.dataset.heroColor !== "${heroFallbackColor}"
        ? { color: ground.dataset.heroColor, src: image.src } : null;
    })()`;
    await page(`history.pushState({}, "", "/home"); dispatchEvent(new PopStateEvent("popstate")); return null;`);
    const seenHero = await wait<{ color: string; src: string }>(hero, "the hero's artwork and its colour");
    const seen = await wait<string[]>(`(() => { const drawn = ${drawnArtwork}; return drawn.length >= 4 && drawn.includes(${JSON.stringify(seenHero.src)}) && drawn; })()`, "the home's artwork");
    try {
      for (const path of ["/api/v1/", "/api/image/", "/media/art/"]) await fault({ mode: "drop", path, method: "GET", times: 5000 });
      await client.relaunch();
      // A picture seen before and in view now (lazy ones below the fold load only when scrolled to).
      const missing = `(() => {
        const view = document.querySelector('[data-testid="main-scroll"]').getBoundingClientRect();
        const inView = [...document.querySelectorAll('[data-testid="main-scroll"] img')]
          .filter((image) => { const box = image.getBoundingClientRect(); return box.bottom > view.top && box.top < view.bottom && box.width > 0; })
          .map((image) => image.src);
        const drawn = ${drawnArtwork};
        return ${JSON.stringify(seen)}.filter((src) => inView.includes(src) && !drawn.includes(src));
      })()`;
      await wait(`location.pathname === "/home" && ${drawnArtwork}.length >= 4 && ${missing}.length === 0`, "every picture of the home drawn again with the service cut off").catch(async (error: Error) => {
        throw new Error(`${error.message}: ${JSON.stringify(await page(`return ${missing};`))} missing, ${JSON.stringify(seen)} seen`);
      });
      assert.deepEqual(await wait(hero, "the hero's artwork and colour with the service cut off"), seenHero);
      await shot("home-service-cut-off");
    } finally {
      await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
    }
  });

  // A rename saved just before a quit, with the service slow to answer: the quit waits for the
  // write with the page still open, or, when the answer takes longer than it may wait, ends, and
  // the next start says that the change may not have been saved. The quitting process used to
  // drop the request after a few seconds, and the next start showed the old name in silence.
  it("keeps a rename saved as the app quits, or tells the next start that it may not have been saved", async () => {
    const cases = [
      { name: "Quit Trip", holdMs: 8_000, saved: true },
      { name: "Lost Trip", holdMs: 120_000, saved: false },
    ];
    const unsaved = "may not have been saved";
    const faultsLeft = async () => ((await (await fetch(`${environment.service.url}/__test/faults`)).json()) as { rules: unknown[] }).rules.length;
    try {
      for (const { name, holdMs, saved } of cases) {
        await thePlaylistInTheSideBar();
        await openEntryMenu(playlistId);
        await click(client, await menuItem("Edit details"));
        await wait(`!!document.querySelector('[role="dialog"] input[aria-label="Name"]')`, "the edit dialog");
        await retype('[role="dialog"] input[aria-label="Name"]', name);
        await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
        await fault({ mode: "slow", arg: holdMs, path: `/api/v1/playlists/${playlistId}`, method: "PATCH" });
        await click(client, await byText('[role="dialog"] button[type="submit"]', "Save"));
        // The service has taken the request (and its rule) and holds the answer.
        for (const deadline = Date.now() + pageWaitMs; (await faultsLeft()) > 0; await new Promise((resolve) => setTimeout(resolve, 50))) {
          assert.ok(Date.now() < deadline, `the rename never reached the service (${name})`);
        }
        assert.equal(await client.quit(120_000), 0, `the quit ends (${name})`);
        await client.relaunch();
        await wait(`document.querySelectorAll('${sidebar} [data-entry-id]').length > 2`, `the side bar after the start (${name})`);
        await page(recordToasts);
        if (saved) {
          assert.equal((await api<Detail>(`/api/v1/playlists/${playlistId}`)).detail!.name, name);
          await wait(`document.querySelector('${entryLink(playlistId)}')?.textContent.includes(${JSON.stringify(name)})`, `the new name in the side bar (${name})`);
          assert.equal(await page(`return document.body.textContent.includes(${JSON.stringify(unsaved)});`), false, "no word of a lost change");
        } else {
          await messageShown(client, unsaved);
          await shot("quit-unsaved-notice");
          assert.equal((await api<Detail>(`/api/v1/playlists/${playlistId}`)).detail!.name, "Road Trip", "the cut-off rename never reached the service");
        }
      }
    } finally {
      await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
    }
  });
});
