import { mkdir, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { luminanceVariance, startPageSession, type PageSession } from "./chromium";
import { galleryPagePath } from "./static-server";

// The design gallery of the test build, on fixture data: the style sheet's tokens as the
// browser computes them, its fall-backs under the system settings, and how it looks.

let session: PageSession;
const shotDir = path.join(os.tmpdir(), "tarvello-gallery");

beforeAll(async () => {
  session = await startPageSession(inject("pageDir"));
  await mkdir(shotDir, { recursive: true });
});

afterAll(async () => {
  await session?.close();
});

async function gallery(query = "", setup?: (page: Page) => Promise<void>) {
  const page = await session.context.newPage();
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await setup?.(page);
  await page.goto(`${session.url}${galleryPagePath}${query}`);
  await page.getByTestId("gallery").waitFor();
  await page.evaluate(() => document.fonts.ready);
  return { page, problems };
}

const styleOf = (page: Page, selector: string, property: string) =>
  page.$eval(selector, (element, name) => getComputedStyle(element).getPropertyValue(name).trim(), property);

describe("style sheet tokens", { timeout: 90_000 }, () => {
  it("is dark with the green accent and default glass when the root carries no appearance", async () => {
    const { page, problems } = await gallery("?theme=none");
    expect(await page.evaluate(() => document.documentElement.getAttributeNames().filter((n) => n.startsWith("data-")))).toEqual([]);
    expect(await styleOf(page, ":root", "--tar-accent")).toBe("29 185 84");
    expect(await styleOf(page, ":root", "--tar-base")).toBe("18 18 18");
    expect(await styleOf(page, ":root", "color-scheme")).toBe("dark");
    expect(await styleOf(page, "[data-testid=glass-panel]", "background-color")).toBe("rgba(8, 9, 12, 0.5)");
    expect(await styleOf(page, "[data-testid=glass-panel]", "backdrop-filter")).toBe("blur(16px) saturate(1.5)");
    expect(problems).toEqual([]);
    await page.close();
  });

  it("inverts white, black and the grey scale in the light theme, but media surfaces stay dark", async () => {
    const { page } = await gallery("?theme=light");
    expect(await styleOf(page, ":root", "color-scheme")).toBe("light");
    expect(await styleOf(page, ":root", "--tar-neutral-50")).toBe("10 10 12");
    expect(await styleOf(page, "[data-testid=ink-on-paper]", "background-color")).toBe("rgb(20, 21, 26)");
    expect(await styleOf(page, "[data-testid=ink-on-paper]", "color")).toBe("rgb(255, 255, 255)");
    expect(await styleOf(page, "[data-testid=on-media]", "color")).toBe("rgb(255, 255, 255)");
    expect(await styleOf(page, "[data-testid=on-media]", "--tar-neutral-50")).toBe("250 250 250");
    expect(await styleOf(page, "[data-testid=on-media]", "color-scheme")).toBe("dark");
    // Inside the shell the surfaces turn to light glass.
    expect(Number(await styleOf(page, "[data-testid=gallery]", "--tar-elevated-alpha"))).toBe(0.55);
    await page.close();
  });

  it.each([
    { cards: "glass", rgb: [255, 255, 255], alpha: 0.045, outline: false },
    { cards: "solid", rgb: [24, 25, 30], alpha: 0.9, outline: false },
    { cards: "outline", rgb: [255, 255, 255], alpha: 0, outline: true },
  ])("draws $cards cards", async ({ cards, rgb, alpha, outline }) => {
    const { page } = await gallery(`?cards=${cards}`);
    const card = "[data-testid=cards] .liquid-card";
    // The card style is applied after the gallery reads its settings, and cards ease into it:
    // wait until the inset ring shows before reading the colours.
    await expect.poll(async () => (await styleOf(page, card, "box-shadow")).includes("0px 0px 0px 1px inset")).toBe(true);
    // The browser keeps colour opacity in 8 bits: compare it to within one step.
    await expect
      .poll(async () => {
        const [r, g, b, a] = (await styleOf(page, card, "background-color")).match(/[\d.]+/g)?.map(Number) ?? [];
        return { rgb: [r, g, b], alphaWithinAStep: Math.abs((a ?? 1) - alpha) <= 1 / 255 };
      })
      .toEqual({ rgb, alphaWithinAStep: true });
    expect(await styleOf(page, card, "background-image")).toEqual(outline ? "none" : expect.stringContaining("linear-gradient"));
    await page.close();
  });

  it("overscans blurred backdrop artwork by twice the blur, so no blurred edge shows", async () => {
    const { page } = await gallery("?background=image&blur=80");
    const box = await page.locator(".liquid-backdrop-image").boundingBox();
    const viewport = page.viewportSize();
    expect(box).toMatchObject({ x: -160, y: -160 });
    expect(box?.width).toBe((viewport?.width ?? 0) + 320);
    expect(box?.height).toBe((viewport?.height ?? 0) + 320);
    expect(await styleOf(page, ".liquid-backdrop-image", "filter")).toBe("blur(80px)");
    // The picture fills the box placed by its edges.
    expect(await page.locator(".liquid-backdrop-image img").boundingBox()).toEqual(box);
    await page.close();
  });
});

describe("system settings", { timeout: 90_000 }, () => {
  it("stops every animation with reduced motion", async () => {
    const { page } = await gallery("", (p) => p.emulateMedia({ reducedMotion: "reduce" }));
    const bar = "[data-testid=bars] .is-playing > span";
    expect(await styleOf(page, bar, "animation-name")).toBe("none");
    expect(await styleOf(page, bar, "height")).toBe("8px");
    expect(await styleOf(page, "[data-testid=cards] .liquid-card", "transition-duration")).toMatch(/^1e-05s/);
    await page.close();
  });

  it("uses the system colours and drops the glass in forced-colours mode", async () => {
    const { page } = await gallery("", (p) => p.emulateMedia({ forcedColors: "active" }));
    for (const selector of ["[data-testid=glass-panel]", "[data-testid=player-bar]"]) {
      expect(await styleOf(page, selector, "backdrop-filter")).toBe("none");
      expect(await styleOf(page, selector, "box-shadow")).toBe("none");
    }
    expect(await page.locator(".liquid-backdrop-shade, .liquid-backdrop-dim").first().isVisible()).toBe(false);
    await page.close();
  });

  it("makes every glass surface opaque with reduced transparency", async () => {
    const { page } = await gallery("", async (p) => {
      const cdp = await p.context().newCDPSession(p);
      await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-reduced-transparency", value: "reduce" }] });
    });
    expect(await styleOf(page, "[data-testid=glass-panel]", "background-color")).toBe("rgb(8, 9, 12)");
    expect(await styleOf(page, "[data-testid=glass-panel]", "backdrop-filter")).toBe("none");
    expect(await styleOf(page, "[data-testid=gallery]", "--tar-card-alpha")).toBe("1");
    expect(await styleOf(page, "[data-testid=chrome]", "background-color")).toBe("rgb(28, 28, 32)");
    await page.close();
  });
});

describe("components in the browser", { timeout: 90_000 }, () => {
  it("shows a tooltip on keyboard focus", async () => {
    const { page } = await gallery();
    const button = page.getByRole("button", { name: "HomeIcon" });
    await button.focus();
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Tab");
    const tip = page.getByRole("tooltip", { name: "HomeIcon" });
    await expect.poll(() => tip.evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
    await page.close();
  });

  it("runs the rest of a menu by keyboard while its first item has a sub-menu", async () => {
    const { page } = await gallery();
    await page.getByRole("button", { name: "Open menu" }).click();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("menu-choice").textContent()).toBe("Add to queue");
    await page.getByRole("button", { name: "Open menu" }).click();
    await page.keyboard.press("Enter");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("menu-choice").textContent()).toBe("Deep Focus");
    await page.close();
  });

  it.each([
    { name: "2,000 playlists", width: 1280, height: 800, playlists: 2000, low: false },
    { name: "a menu opened low", width: 1280, height: 600, playlists: 20, low: true },
    { name: "a window 420 px wide", width: 420, height: 600, playlists: 40, low: false },
  ])("keeps the sub-menu of $name inside the window, and reaches its last entry", async ({ width, height, playlists, low }) => {
    const { page } = await gallery(`?menuPlaylists=${playlists}`, (p) => p.setViewportSize({ width, height }));
    const opener = page.getByRole("button", { name: "Open menu" });
    await opener.scrollIntoViewIfNeeded();
    // Opened just above the window's bottom edge when asked, else below the button.
    if (low) {
      await opener.evaluate((button, h) => {
        const scroller = document.querySelector('[data-testid="gallery"]')!;
        scroller.scrollBy(0, button.getBoundingClientRect().bottom - (h - 50));
      }, height);
    }
    await opener.click();
    await page.getByRole("menuitem", { name: "Add to playlist" }).hover();
    const sub = page.getByRole("menu", { name: "Add to playlist" });
    await sub.waitFor();
    // The sub-menu slides in by 10 px: measured once it has stopped.
    await expect.poll(() => sub.evaluate((menu) => getComputedStyle(menu).transform)).toMatch(/^(none|matrix\(1, 0, 0, 1, 0, 0\))$/);
    const box = (await sub.boundingBox())!;
    await page.screenshot({ path: path.join(shotDir, `submenu-${width}x${height}-${playlists}.png`) });
    // Only the entries in view (and a few either side) are drawn, however many playlists there are.
    expect(await sub.getByRole("menuitem").count()).toBeLessThan(Math.ceil(height / 36) + 16);
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(width);
    expect(box.y).toBeGreaterThanOrEqual(0);
    expect(box.y + box.height).toBeLessThanOrEqual(height);
    // By keyboard: into the sub-menu, up from its first entry to its last, which comes into view.
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowUp");
    const last = sub.getByRole("menuitem", { name: `Playlist ${playlists}`, exact: true });
    await expect.poll(async () => {
      const item = await last.boundingBox();
      return item !== null && item.y >= box.y && item.y + item.height <= box.y + box.height + 1;
    }).toBe(true);
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("menu-choice").textContent()).toBe(`Playlist ${playlists}`);
    await page.close();
  });

  it.each([
    { name: "dark-1280", query: "", width: 1280 },
    { name: "light-1280", query: "?theme=light", width: 1280 },
    { name: "dark-700", query: "", width: 700 },
    { name: "light-700", query: "?theme=light&cards=solid", width: 700 },
  ])("paints the gallery ($name)", { timeout: 90_000 }, async ({ name, query, width }) => {
    const { page, problems } = await gallery(query);
    // The gallery scrolls inside its own region: make the window as tall as its content so
    // one picture shows all of it, and every lazy image is on screen.
    await page.setViewportSize({ width, height: 900 });
    const height = await page.getByTestId("gallery").evaluate((element) => element.scrollHeight);
    await page.setViewportSize({ width, height: Math.min(height, 12_000) });
    await expect
      .poll(() => page.locator("[data-testid=cards] img").evaluateAll((images) => images.every((image) => (image as HTMLImageElement).naturalWidth > 0)))
      .toBe(true);
    const shot = await page.screenshot({ path: path.join(shotDir, `${name}.png`) });
    expect(luminanceVariance(shot)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("device picker", () => {
  it.each([
    { name: "devices-dark", query: "?theme=dark" },
    { name: "devices-light", query: "?theme=light" },
  ])("opens over fixture devices with the banner above ($name)", { timeout: 90_000 }, async ({ name, query }) => {
    const { page, problems } = await gallery(query);
    await page.setViewportSize({ width: 1100, height: 900 });
    const devices = page.getByTestId("devices");
    await devices.evaluate((element) => element.scrollIntoView({ block: "start" }));
    await expect.poll(() => devices.getByRole("status").textContent()).toContain("Listening on Ada's phone");
    await devices.getByRole("button", { name: "Connect to a device" }).click();
    const menu = page.getByRole("menu", { name: "Devices" });
    await menu.waitFor();
    expect(await menu.getByRole("menuitem").allTextContents()).toEqual([
      expect.stringContaining("This computer"),
      expect.stringContaining("Kitchen speaker"),
      expect.stringContaining("Living room TV"),
    ]);
    expect(await menu.textContent()).toContain("Offline · 2 h ago");
    const box = await devices.boundingBox();
    const shot = await page.screenshot({ path: path.join(shotDir, `${name}.png`), clip: { x: 0, y: Math.max(0, (box?.y ?? 0) - 20), width: 1100, height: 620 } });
    expect(luminanceVariance(shot)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("release builds", () => {
  const webRoot = fileURLToPath(new URL("../..", import.meta.url));

  async function scripts(dir: string) {
    const assets = path.join(dir, "assets");
    const names = (await readdir(assets)).filter((name) => name.endsWith(".js"));
    return Promise.all(names.map(async (name) => ({ name, text: await readFile(path.join(assets, name), "utf8") })));
  }

  it("compile the gallery only into test builds", { timeout: 120_000 }, async () => {
    const testBuild = await scripts(inject("pageDir"));
    expect(testBuild.some(({ text }) => text.includes("Design gallery"))).toBe(true);

    const outDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-release-"));
    try {
      delete process.env.VITE_TARVELLO_TEST_HOOKS;
      await build({ root: webRoot, logLevel: "silent", build: { outDir } });
      const release = await scripts(outDir);
      expect(release.length).toBeGreaterThan(0);
      expect(release.filter(({ name, text }) => name.startsWith("GalleryScreen") || text.includes("Design gallery") || text.includes("__gallery"))).toEqual([]);
    } finally {
      await rm(outDir, { recursive: true, force: true });
    }
  });
});

describe("the note over content kept after a failed refresh", { timeout: 90_000 }, () => {
  it.each(["dark", "light"])("reads clearly in the %s theme", async (theme) => {
    const { page, problems } = await gallery(`?theme=${theme}`);
    const note = page.getByTestId("refresh-failed");
    await note.scrollIntoViewIfNeeded();
    await note.screenshot({ path: path.join(shotDir, `refresh-failed-${theme}.png`) });
    await expect.poll(() => note.getByRole("status").getByText("Couldn't refresh. Showing what was loaded before.").isVisible()).toBe(true);
    await note.getByRole("button", { name: "Try again" }).focus();
    expect(await note.getByRole("button", { name: "Try again" }).evaluate((button) => button === document.activeElement)).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });
});
