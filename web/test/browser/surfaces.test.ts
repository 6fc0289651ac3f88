// What the screens paint, read back from Chromium's own pixels: text that must stand out from
// the surface under it in either theme, and boxes that must have room at the smallest and a
// large window.
import { writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Locator, Page } from "playwright-core";
import { PNG } from "pngjs";
import { afterEach, describe, expect, it } from "vitest";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();
const shot = (name: string) => path.join(tmpdir(), `tarvello-surfaces-${name}-${process.pid}.png`);

type Theme = "dark" | "light";

// Every text drawn on a canvas, with where and how: the page's canvases are read back through it.
const recordCanvasText = `
  window.__canvasTexts = [];
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
    const at = this.getTransform().transformPoint(new DOMPoint(x, y));
    window.__canvasTexts.push({ canvas: this.canvas, text: String(text), style: String(this.fillStyle), align: this.textAlign, width: this.measureText(text).width * this.getTransform().a, x: at.x, y: at.y });
    return fillText.call(this, text, x, y, ...rest);
  };
`;

let lastToken = "";

// The page's timers and animation frames, held while `__holdTimers(true)` is in force: what
// comes due meanwhile runs once they are let go. Playwright's own clock would do it too, but it
// is installed for the whole browser, where it carries one page's paused time into the next.
const holdTimers = `
  let held = false;
  const due = [];
  const later = (callback) => function (...args) {
    if (held) due.push(() => callback.apply(this, args));
    else callback.apply(this, args);
  };
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame"]) {
    const original = window[name].bind(window);
    window[name] = (callback, ...rest) => original(typeof callback === "function" ? later(callback) : callback, ...rest);
  }
  window.__holdTimers = (hold) => {
    held = hold;
    if (!hold) for (const run of due.splice(0)) run();
  };
`;

/** Opens the route signed in as the test listener, in the theme and window size. */
async function open(route: string, { theme, width, height }: { theme: Theme; width: number; height: number }): Promise<Page> {
  const replies = await signedInReplies(world.service.url);
  lastToken = String((replies.auth_access_token as { value: unknown }).value);
  const { page } = await world.session.open(route, replies, async (fresh) => {
    await fresh.setViewportSize({ width, height });
    await fresh.emulateMedia({ reducedMotion: "reduce", colorScheme: theme });
    await fresh.addInitScript({ content: recordCanvasText });
    await fresh.addInitScript({ content: holdTimers });
    // The account's appearance, newer than anything the page keeps: the theme asked for wins.
    await fresh.route("**/api/v1/account/personalization", (route) =>
      route.request().method() === "GET"
        ? route.fulfill({ json: { audioEffects: null, appearance: { value: { mode: theme }, updatedAt: Date.now() + 86_400_000 } } })
        : route.fulfill({ json: { updatedAt: Date.now() } }),
    );
  });
  await page.getByTestId("app-layout").waitFor();
  await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
  return page;
}

const luminance = ([r, g, b]: number[]) => {
  const linear = (c: number) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r!) + 0.7152 * linear(g!) + 0.0722 * linear(b!);
};
const contrast = (a: number[], b: number[]) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
};

/**
 * The contrast of the text painted in a box of the screen: the commonest colour of the box is
 * taken as its ground, and the colour farthest from it as the text.
 */
async function paintedContrast(page: Page, box: { x: number; y: number; width: number; height: number }): Promise<number> {
  const clip = { x: Math.max(0, Math.floor(box.x)), y: Math.max(0, Math.floor(box.y)), width: Math.max(2, Math.ceil(box.width)), height: Math.max(2, Math.ceil(box.height)) };
  const { data } = PNG.sync.read(await page.screenshot({ clip, animations: "disabled" }));
  const counts = new Map<number, number>();
  for (let i = 0; i < data.length; i += 4) {
    const key = (data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const ground = [...counts.entries()].sort((a, b) => b[1] - a[1])[0]![0];
  const groundColour = [(ground >> 16) & 255, (ground >> 8) & 255, ground & 255];
  let best = 1;
  for (const key of counts.keys()) best = Math.max(best, contrast(groundColour, [(key >> 16) & 255, (key >> 8) & 255, key & 255]));
  return best;
}

async function boxOf(locator: Locator) {
  await locator.scrollIntoViewIfNeeded();
  const box = await locator.boundingBox();
  if (!box) throw new Error("the element has no box on the screen");
  return box;
}

interface CanvasText {
  text: string;
  style: string;
  align: string;
  width: number;
  x: number;
  y: number;
  left: number;
  top: number;
  ratio: number;
}

/** The texts inside its box that the canvas in `container` drew last in a neutral colour (axes, captions), placed on the screen. */
async function neutralCanvasTexts(container: Locator): Promise<CanvasText[]> {
  const canvas = container.locator("canvas").first();
  await canvas.scrollIntoViewIfNeeded();
  return canvas.evaluate((element: HTMLCanvasElement) => {
    const rect = element.getBoundingClientRect();
    const drawn = (window as unknown as { __canvasTexts: (CanvasText & { canvas: HTMLCanvasElement })[] }).__canvasTexts.filter((entry) => entry.canvas === element);
    const neutral = (style: string) => {
      const channels = (style.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
      if (style.startsWith("#")) return false;
      return channels.length === 3 && Math.max(...channels) - Math.min(...channels) <= 16;
    };
    const last = new Map<string, CanvasText>();
    for (const entry of drawn) {
      // A caption at the end of an axis turned out of the box is not on the screen to read.
      const inside = entry.x >= 0 && entry.x <= element.width && entry.y >= 0 && entry.y <= element.height;
      if (neutral(entry.style) && inside) last.set(entry.text, { ...entry, canvas: undefined, left: rect.left, top: rect.top, ratio: element.width / rect.width } as CanvasText);
    }
    return [...last.values()];
  });
}

async function canvasTextContrast(page: Page, entry: CanvasText): Promise<number> {
  const width = entry.width / entry.ratio;
  const x = entry.left + entry.x / entry.ratio;
  const y = entry.top + entry.y / entry.ratio;
  const left = entry.align === "right" ? x - width : entry.align === "center" ? x - width / 2 : x;
  return paintedContrast(page, { x: left - 2, y: y - 12, width: width + 4, height: 16 });
}

// The test listener's "Focus" playlist.
const focusPlaylist = "00000010-0000-4000-8000-000000000001";

describe("labels stand out from their ground", { timeout: 120_000 }, () => {
  it.each<Theme>(["light", "dark"])("Music DNA's month, mood and hour labels in the %s theme", async (theme) => {
    const page = await open("/dna", { theme, width: 1920, height: 1080 });
    await page.getByRole("heading", { name: "How your taste moved" }).waitFor();
    const landscape = page.locator("section", { has: page.getByRole("img", { name: /Your genres over time as a landscape/ }) });
    await expect.poll(async () => (await neutralCanvasTexts(landscape)).length).toBeGreaterThan(0);
    for (const entry of await neutralCanvasTexts(landscape)) {
      expect.soft(await canvasTextContrast(page, entry), `the month "${entry.text}"`).toBeGreaterThanOrEqual(3);
    }
    for (const name of ["Energy against positivity by month", "Listening by hour of the day"]) {
      const labels = page.getByRole("img", { name }).locator("text");
      expect(await labels.count()).toBeGreaterThan(0);
      for (const label of await labels.all()) {
        expect.soft(await paintedContrast(page, await boxOf(label)), `"${await label.textContent()}" of ${name}`).toBeGreaterThanOrEqual(3);
      }
    }
    await page.screenshot({ path: shot(`dna-${theme}`) });
    await page.close();
  });

  it.each<Theme>(["light", "dark"])("the playlist DNA map's axes in the %s theme", async (theme) => {
    const page = await open(`/playlist/${focusPlaylist}/dna`, { theme, width: 1920, height: 1080 });
    const map = page.locator("div", { has: page.getByRole("img", { name: /A 3D map of the playlist's songs/ }) }).last();
    // The captions at the ends of the three axes that the first view shows.
    await expect.poll(async () => (await neutralCanvasTexts(map)).length).toBeGreaterThanOrEqual(3);
    for (const entry of await neutralCanvasTexts(map)) {
      expect.soft(await canvasTextContrast(page, entry), `the axis "${entry.text}"`).toBeGreaterThanOrEqual(3);
    }
    await page.screenshot({ path: shot(`playlist-dna-${theme}`) });
    await page.close();
  });
});

type PlayerHook = { getState(): Record<string, (...args: unknown[]) => unknown>; setState(state: object): void };

/** A song of the test service in the player, paused, and the full-screen player open over the screen. */
async function openFullScreenPlayer(page: Page, song = "trk-20"): Promise<Locator> {
  const answer = await fetch(`${world.service.url}/api/v1/tracks/${song}`, { headers: { authorization: `Bearer ${lastToken}` } });
  const { track } = (await answer.json()) as { track: unknown };
  await page.evaluate((song) => {
    const player = (window as unknown as { __tarvelloPlayer: PlayerHook }).__tarvelloPlayer;
    player.getState().playTrack(song, { contextTracks: [song], context: { type: "playlist", id: null, label: "Evening Mix" } });
    player.getState().pause();
    player.setState({ isFullScreen: true });
  }, track);
  const view = page.getByRole("dialog", { name: "Now playing" });
  await view.waitFor();
  return view;
}

describe("labels on surfaces of their own", { timeout: 120_000 }, () => {
  it.each<Theme>(["light", "dark"])("the full-screen player's tooltips stand out in the %s theme", async (theme) => {
    const page = await open("/home", { theme, width: 940, height: 600 });
    const view = await openFullScreenPlayer(page);
    for (const name of ["Show artist image", "Exit full screen"]) {
      await view.getByRole("button", { name, exact: true }).hover();
      const tooltip = view.getByRole("tooltip", { name, exact: true });
      await expect.poll(() => tooltip.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
      // Inside its rounded corners, where only its surface and its text are drawn.
      const box = await boxOf(tooltip);
      expect(await paintedContrast(page, { x: box.x + 8, y: box.y + 4, width: box.width - 16, height: box.height - 8 }), `the tooltip "${name}"`).toBeGreaterThanOrEqual(4.5);
    }
    await page.screenshot({ path: shot(`full-screen-tooltip-${theme}`), animations: "disabled" });
    await page.close();
  });
});

describe("marks on the artwork's colour", { timeout: 120_000 }, () => {
  afterEach(async () => {
    await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
  });

  // A song of "Harbor Lights", whose green artwork tints the view green: the liked heart, green
  // too, read 1.3:1 on it in the light theme.
  it.each<Theme>(["light", "dark"])("the full-screen player's liked heart stands 3:1 from it in the %s theme", async (theme) => {
    const page = await open("/home", { theme, width: 940, height: 600 });
    const album = (await (await fetch(`${world.service.url}/api/v1/albums/alb-02`, { headers: { authorization: `Bearer ${lastToken}` } })).json()) as { tracks: { id: string }[] };
    const song = album.tracks[0]!.id;
    const post = (route: string, body: object) =>
      fetch(`${world.service.url}/api/v1/library/${route}`, { method: "POST", headers: { authorization: `Bearer ${lastToken}`, "content-type": "application/json" }, body: JSON.stringify(body) });
    // Liked, whether or not the test listener liked it already (the service flips a like).
    const { liked } = (await (await post("likes/batch", { trackIds: [song] })).json()) as { liked: Record<string, boolean> };
    if (!liked[song]) expect((await post("likes", { trackId: song })).ok).toBe(true);
    const view = await openFullScreenPlayer(page, song);
    await view.getByTestId("cover-backdrop").waitFor();
    const heart = view.getByRole("button", { name: "Remove from Liked Songs" });
    await heart.waitFor();
    await expect.poll(() => heart.isEnabled()).toBe(true);
    const box = await boxOf(heart);
    await page.screenshot({ path: shot(`full-screen-heart-${theme}`), animations: "disabled" });
    // The heart's fill against the artwork's colour around it, as painted.
    expect(await paintedContrast(page, box)).toBeGreaterThanOrEqual(3);
    await page.close();
  });
});

describe("room on the screen", { timeout: 120_000 }, () => {
  // Taller than the smallest window, the menu scrolled inside and hid "Log out" below its edge.
  it.each<[number, number]>([
    [940, 600],
    [1920, 1080],
  ])("the account menu shows every item, Log out too, without scrolling at %ix%i", async (width, height) => {
    const page = await open("/home", { theme: "dark", width, height });
    await page.getByRole("button", { name: "Account menu" }).click();
    const menu = page.getByRole("menu", { name: "Account" });
    await expect.poll(() => menu.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
    const room = await menu.evaluate((element) => ({ content: element.scrollHeight, shown: element.clientHeight, bottom: element.getBoundingClientRect().bottom }));
    expect(room.content, `the menu's content against its ${room.shown} px`).toBeLessThanOrEqual(room.shown + 1);
    expect(room.bottom).toBeLessThanOrEqual(height);
    const logOut = (await menu.getByRole("menuitem", { name: "Log out" }).boundingBox())!;
    expect(logOut.y + logOut.height).toBeLessThanOrEqual(room.bottom);
    await page.screenshot({ path: shot(`account-menu-${width}`), animations: "disabled" });
    await page.close();
  });

  it("the Security tab has the width of the screen at the smallest window", async () => {
    const page = await open("/account?tab=security", { theme: "dark", width: 940, height: 600 });
    const panel = page.getByRole("tabpanel", { name: "Security" });
    await panel.getByRole("heading", { name: "Security & Privacy" }).waitFor();
    const main = (await page.getByTestId("main-scroll").boundingBox())!;
    const box = (await panel.boundingBox())!;
    // The panel takes the screen's width less its margins, not a column beside the tab list.
    expect(box.width).toBeGreaterThanOrEqual(main.width - 80);
    await page.screenshot({ path: shot("account-security-940"), animations: "disabled" });
    await page.close();
  });

  it("the Security tab keeps its tab list beside it on a large window", async () => {
    const page = await open("/account?tab=security", { theme: "light", width: 1920, height: 1080 });
    const panel = page.getByRole("tabpanel", { name: "Security" });
    await panel.getByRole("heading", { name: "Security & Privacy" }).waitFor();
    const tabs = (await page.getByRole("tablist", { name: "Account sections" }).boundingBox())!;
    const box = (await panel.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(tabs.x + tabs.width);
    await page.screenshot({ path: shot("account-security-1920"), animations: "disabled" });
    await page.close();
  });

  it.each([
    ["Jam", "/jam/ADA123"],
    ["Blend", "/blend/BlendInviteAdaListener01"],
  ])("the %s invitation stands over the whole dimmed window at 1920×1080", async (name, route) => {
    const page = await open(route, { theme: "light", width: 1920, height: 1080 });
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    // The side bar, the title bar and the player bar lie under the backdrop too, as under any dialog.
    const covered = await page.evaluate(() =>
      [
        [20, 20],
        [20, 1060],
        [1900, 1060],
        [1900, 540],
      ].map(([x, y]) => document.elementFromPoint(x!, y!)?.closest('[role="dialog"]') !== null || document.elementFromPoint(x!, y!)?.querySelector('[role="dialog"]') !== null),
    );
    expect(covered, name).toEqual([true, true, true, true]);
    await page.screenshot({ path: shot(`invite-${name}-1920`), animations: "disabled" });
    await page.close();
  });
});

// The test listener's folder "Moods" and a playlist of hers outside it.
const moodsFolder = "Moods";
const nightDrive = "Night Drive";

/** Opens a dialog from the menu of an entry of the side bar. */
async function openFromSidebar(page: Page, entry: string, item: string, dialog: string): Promise<Locator> {
  await page.getByTestId("library-sidebar").getByRole("link", { name: new RegExp(`^${entry}`) }).first().click({ button: "right" });
  await page.getByRole("menuitem", { name: item, exact: true }).click();
  const opened = page.getByRole("dialog", { name: dialog });
  await opened.waitFor();
  // Its fade and zoom over.
  await expect.poll(() => opened.evaluate((element) => `${getComputedStyle(element).opacity} ${getComputedStyle(element).transform}`)).toMatch(/^1 (none|matrix\(1, 0, 0, 1,)/);
  return opened;
}

/**
 * The shown elements inside `root` with text of their own, each with that text and the box its
 * own text takes: the box of a button holds the surface around its rounded ends too, which would
 * stand in for the ground its text has to read on. Left out: the text of a control that cannot be
 * used (dimmed on purpose) and text scrolled out of the root's box.
 */
async function textBoxes(root: Locator): Promise<{ text: string; x: number; y: number; width: number; height: number }[]> {
  return root.evaluate((element) => {
    const frame = element.getBoundingClientRect();
    return [element, ...Array.from(element.querySelectorAll("*"))]
      .map((node) => ({ node, texts: Array.from(node.childNodes).filter((child) => child.nodeType === Node.TEXT_NODE && (child.textContent ?? "").trim() !== "") }))
      .filter(({ node, texts }) => texts.length > 0 && !node.closest(":disabled"))
      .filter(({ node }) => {
        for (let at: Element | null = node; at; at = at.parentElement) if (Number(getComputedStyle(at).opacity) === 0) return false;
        return true;
      })
      .map(({ node, texts }) => {
        const boxes = texts.map((text) => {
          const range = document.createRange();
          range.selectNodeContents(text);
          return range.getBoundingClientRect();
        });
        const left = Math.min(...boxes.map((box) => box.left));
        const top = Math.min(...boxes.map((box) => box.top));
        const width = Math.max(...boxes.map((box) => box.right)) - left;
        const height = Math.max(...boxes.map((box) => box.bottom)) - top;
        return { text: (node.textContent ?? "").trim().slice(0, 40), x: left, y: top, width, height };
      })
      .filter((box) => box.y >= frame.top && box.y + box.height <= frame.bottom);
  });
}

// How many times the probe below takes its shots before it gives up on a surface that will not
// hold still, and says what it saw.
const probeTries = 4;

type Box = { x: number; y: number; width: number; height: number };

/**
 * The inside of a surface, drawn once over a page made all black and once over a page made all
 * white (every element but the surface and what it holds): an opaque surface looks the same.
 * Answers the largest difference of a colour channel between the two. The page's timers are
 * held for the shots (`holdTimers`), so nothing the page times (a clock, a list refreshed every
 * second, a scripted fade) draws anew between them; they are taken again when the surface moved
 * or changed meanwhile (a menu that opens upwards grows from its foot as its rows arrive), at
 * most `probeTries` times.
 */
async function showsThrough(page: Page, surface: Locator, name: string): Promise<number> {
  await surface.evaluate((element) => element.setAttribute("data-probed-surface", ""));
  const drawnOver = async (colour: string, inside: Box) => {
    const style = await page.addStyleTag({ content: `body, body *:not([data-probed-surface], [data-probed-surface] *) { background: ${colour} !important; }` });
    const png = await page.screenshot({ clip: inside, animations: "disabled" });
    await style.evaluate((element) => element.parentNode?.removeChild(element));
    return png;
  };
  /** The largest difference of a colour channel, and where the first pixel that differs lies. */
  const apart = (one: Buffer, other: Buffer) => {
    const [{ data: a, width }, { data: b }] = [PNG.sync.read(one), PNG.sync.read(other)];
    let most = 0;
    let first = -1;
    for (let i = 0; i < a.length; i += 4) {
      for (let channel = 0; channel < 3; channel += 1) {
        const difference = Math.abs(a[i + channel]! - b[i + channel]!);
        if (difference > 1 && first < 0) first = i / 4;
        most = Math.max(most, difference);
      }
    }
    return { most, at: first < 0 ? null : { x: first % width, y: Math.floor(first / width) } };
  };
  const seen: string[] = [];
  for (let attempt = 1; attempt <= probeTries; attempt += 1) {
    await page.evaluate(() => (window as unknown as { __holdTimers(hold: boolean): void }).__holdTimers(true));
    try {
      const box = await boxOf(surface);
      const inside = { x: box.x + 12, y: box.y + 12, width: box.width - 24, height: box.height - 24 };
      const overBlack = await drawnOver("#000", inside);
      const overWhite = await drawnOver("#fff", inside);
      const boxAfter = await boxOf(surface);
      if (JSON.stringify(boxAfter) !== JSON.stringify(box)) {
        seen.push(`it moved from ${JSON.stringify(box)} to ${JSON.stringify(boxAfter)}`);
        continue;
      }
      const again = apart(overBlack, await drawnOver("#000", inside));
      if (again.at) {
        const file = shot(`unsteady-${name.replace(/\W+/g, "-")}-${attempt}`);
        await writeFile(file, overBlack);
        seen.push(`two shots over black differed by ${again.most} at (${again.at.x}, ${again.at.y}) of its inside ${JSON.stringify(inside)} (the first: ${file})`);
        continue;
      }
      await surface.evaluate((element) => element.removeAttribute("data-probed-surface"));
      return apart(overBlack, overWhite).most;
    } finally {
      await page.evaluate(() => (window as unknown as { __holdTimers(hold: boolean): void }).__holdTimers(false));
    }
  }
  throw new Error(`${name} did not hold still for its shots in ${probeTries} tries: ${seen.join("; ")}`);
}

type UIHook = { setState(state: object): void };

describe("surfaces over the page", { timeout: 300_000 }, () => {
  // The library's dialogs, then the menus, the list and the toast: every text of each against its
  // surface as painted (the titles, the sentence, the name in it and the buttons). The desktop's
  // web view draws no backdrop blur, so each dialog, menu, list and toast hides what is under it,
  // or the page's text ghosts through.
  it.each<Theme>(["dark", "light"])("stand out and hide what is under them in the %s theme", async (theme) => {
    const page = await open("/home", { theme, width: 940, height: 600 });
    // With the control whose label shows only under the pointer, hovered.
    for (const [entry, item, name, hovered] of [
      [moodsFolder, "Delete", "Delete folder?", null],
      [nightDrive, "Delete", "Delete from Your Library?", null],
      [moodsFolder, "Rename folder", "Rename folder", null],
      [nightDrive, "Edit details", "Edit details", /cover/],
    ] as const) {
      const dialog = await openFromSidebar(page, entry, item, name);
      if (hovered) {
        const control = dialog.getByRole("button", { name: hovered });
        await control.hover();
        await expect.poll(() => control.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
      }
      const texts = await textBoxes(dialog);
      expect(texts.map((text) => text.text)).toContain(name);
      for (const { text, ...box } of texts) {
        expect.soft(await paintedContrast(page, box), `"${text}" in "${name}"`).toBeGreaterThanOrEqual(4.5);
      }
      expect.soft(await showsThrough(page, dialog, `the dialog "${name}"`), `the dialog "${name}"`).toBeLessThanOrEqual(1);
      await page.screenshot({ path: shot(`dialog-${name.replace(/\W+/g, "-")}-${theme}`), animations: "disabled" });
      await page.keyboard.press("Escape");
      await expect.poll(() => dialog.count()).toBe(0);
    }

    const answer = await fetch(`${world.service.url}/api/v1/tracks/trk-20`, { headers: { authorization: `Bearer ${lastToken}` } });
    const { track } = (await answer.json()) as { track: unknown };
    await page.evaluate((song) => {
      const player = (window as unknown as { __tarvelloPlayer: PlayerHook }).__tarvelloPlayer;
      player.getState().playTrack(song, { contextTracks: [song], context: { type: "playlist", id: null, label: "Evening Mix" } });
      player.getState().pause();
    }, track);
    const surfaces: [string, () => Promise<Locator>, () => Promise<void>][] = [
      [
        "the search suggestions",
        async () => {
          await page.getByRole("combobox").first().fill("Harbor");
          const list = page.getByRole("listbox").first();
          await expect.poll(() => list.getByRole("option").count()).toBeGreaterThan(1);
          return list.locator("xpath=..");
        },
        () => page.keyboard.press("Escape"),
      ],
      [
        "the account menu",
        async () => {
          await page.getByRole("button", { name: "Account menu" }).click();
          const menu = page.getByRole("menu", { name: "Account" });
          await expect.poll(() => menu.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
          return menu;
        },
        () => page.keyboard.press("Escape"),
      ],
      [
        "the device picker",
        async () => {
          await page.getByRole("button", { name: "Connect to a device" }).first().click();
          const menu = page.getByRole("menu", { name: "Devices" });
          await expect.poll(() => menu.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
          return menu;
        },
        () => page.keyboard.press("Escape"),
      ],
      [
        "a toast",
        async () => {
          // Set in the store with no timer to take it away while it is looked at, its message
          // ticking ten times a second as a clock does: the probe holds it still for its shots.
          await page.evaluate(() => {
            const ui = (window as unknown as { __tarvelloUI: UIHook }).__tarvelloUI;
            let tick = 0;
            const show = () => ui.setState({ toast: { id: 1_000, message: `Added to Liked Songs, a toast long enough to test (${(tick += 1)})`, variant: "success" } });
            show();
            window.setInterval(show, 100);
          });
          const toast = page.getByRole("status").filter({ hasText: "Added to Liked Songs" });
          await expect.poll(() => toast.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
          return toast;
        },
        async () => undefined,
      ],
    ];
    for (const [name, show, hide] of surfaces) {
      const surface = await show();
      await surface.waitFor();
      expect.soft(await showsThrough(page, surface, name), name).toBeLessThanOrEqual(1);
      for (const { text, ...box } of await textBoxes(surface)) {
        expect.soft(await paintedContrast(page, box), `"${text}" in ${name}`).toBeGreaterThanOrEqual(4.5);
      }
      await hide();
    }
    await page.close();
  });
});
