import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { luminanceVariance, signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();

afterEach(async () => {
  await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
});

/** The page at `route`, signed in as the test user, in the given colour scheme. */
async function open(route: string, { colorScheme = "dark" }: { colorScheme?: "dark" | "light" } = {}) {
  const opened = await world.session.open(route, await signedInReplies(world.service.url));
  await opened.page.emulateMedia({ colorScheme });
  return opened;
}

async function fault(rule: { mode: string; arg?: number; path?: string; times?: number }) {
  const answer = await fetch(`${world.service.url}/__test/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(rule),
  });
  expect(answer.ok).toBe(true);
}

const shot = (name: string) => path.join(tmpdir(), `tarvello-${name}-${process.pid}.png`);

describe("home and search against the test service", () => {
  it("shows the test user's home: greeting, recently played and shelves", async () => {
    const { page, problems } = await open("/home");
    await expect.poll(() => page.getByRole("heading", { level: 1 }).textContent()).toMatch(/^Good (morning|afternoon|evening|night)$/);
    await expect.poll(() => page.getByRole("region", { name: "Recently played" }).getByRole("listitem").count()).toBeGreaterThan(1);
    await expect.poll(() => page.getByRole("heading", { name: "Made for you" }).isVisible()).toBe(true);
    // Artwork arrives through the image proxy.
    await expect
      .poll(() => page.locator("img").evaluateAll((images) => images.filter((image) => (image as HTMLImageElement).naturalWidth > 0).length))
      .toBeGreaterThan(0);
    const png = await page.screenshot({ path: shot("home") });
    expect(luminanceVariance(png)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("suggests after two letters in the title bar's box, and Enter opens the search page", async () => {
    const { page, problems } = await open("/home");
    const box = page.getByRole("combobox", { name: "Search" });
    await box.waitFor();
    expect(await box.getAttribute("type")).toBe("search");
    await box.click();
    await box.pressSequentially("ne");
    const list = page.getByRole("listbox", { name: "Search suggestions" });
    await expect.poll(() => list.getByRole("option").count()).toBeGreaterThan(1);
    await page.screenshot({ path: shot("search-suggestions") });
    await box.press("Enter");
    await expect.poll(() => new URL(page.url()).pathname + new URL(page.url()).search).toBe("/search?q=ne");
    await expect.poll(() => page.getByRole("heading", { name: "Songs" }).isVisible()).toBe(true);
    // Enter closed the list; focusing the box again (as a window that becomes active does) keeps it closed.
    expect(await list.count()).toBe(0);
    await box.evaluate((element) => element.dispatchEvent(new FocusEvent("focus")));
    await box.evaluate((element) => element.dispatchEvent(new FocusEvent("focusin", { bubbles: true })));
    expect(await list.count()).toBe(0);
    await page.screenshot({ path: shot("search") });
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    { theme: "dark" as const, width: 1280 },
    { theme: "light" as const, width: 1280 },
    { theme: "dark" as const, width: 700 },
    { theme: "light" as const, width: 700 },
  ])("paints home, search results and browse in the $theme theme, $width px wide", { timeout: 90_000 }, async ({ theme, width }) => {
    const shots = path.join(tmpdir(), "tarvello-browse-shots");
    const screens = [
      { name: "home", route: "/home", ready: (page: Page) => page.getByRole("heading", { name: "Made for you" }) },
      { name: "search", route: "/search?q=ne", ready: (page: Page) => page.getByRole("heading", { name: "Songs" }) },
      { name: "browse", route: "/search", ready: (page: Page) => page.getByRole("heading", { name: "Browse all" }) },
    ];
    for (const { name, route, ready } of screens) {
      const { page, problems } = await open(route, { colorScheme: theme });
      await page.setViewportSize({ width, height: 900 });
      // The theme attribute, as the appearance settings set it.
      await page.evaluate((mode) => document.documentElement.setAttribute("data-theme", mode), theme);
      await expect.poll(() => ready(page).isVisible()).toBe(true);
      // Every image on screen has loaded, none is broken.
      await expect
        .poll(
          () =>
            page.locator("img").evaluateAll((images) =>
              images.filter((image) => (image as HTMLImageElement).complete && (image as HTMLImageElement).getBoundingClientRect().top < innerHeight).every((image) => (image as HTMLImageElement).naturalWidth > 0),
            ),
        )
        .toBe(true);
      const png = await page.screenshot({ path: path.join(shots, `${name}-${theme}-${width}.png`) });
      expect(luminanceVariance(png)).toBeGreaterThan(5);
      expect(problems).toEqual([]);
      await page.close();
    }
  });

  // Each frame of a smooth animation is a repaint on the page's thread in the desktop client,
  // and keys typed meanwhile wait for it: the busy box moves only a few steps a second.
  it("moves the spinner and the skeleton rows in steps while the answer is on its way", async () => {
    await fault({ mode: "slow", arg: 20_000, path: "/api/v1/search" });
    const { page } = await open("/home");
    const box = page.getByRole("combobox", { name: "Search" });
    await box.waitFor();
    await box.click();
    await box.pressSequentially("ne");
    await page.getByRole("status", { name: "Searching" }).waitFor();
    const busy = () =>
      box.evaluate((input) => {
        const root = input.closest("header") ?? document;
        return document
          .getAnimations()
          .filter((animation) => animation.effect instanceof KeyframeEffect && animation.effect.target instanceof Element && root.contains(animation.effect.target))
          .map((animation) => {
            const effect = animation.effect as KeyframeEffect;
            return { animation: (animation as CSSAnimation).animationName, easings: [...new Set(effect.getKeyframes().map((frame) => frame.easing))] };
          });
      });
    // The spinner in the box and the skeleton rows' two blocks each.
    await expect.poll(async () => (await busy()).length).toBe(7);
    for (const { animation, easings } of await busy()) expect({ animation, easings }).toEqual({ animation, easings: [expect.stringMatching(/^steps\(/)] });
    await page.close();
  });

  it("shows the genres to browse on an empty query", async () => {
    const { page, problems } = await open("/search");
    await expect.poll(() => page.getByRole("heading", { name: "Browse all" }).isVisible()).toBe(true);
    // The sidebar may hold a playlist of the same name: look among the genres.
    const genres = page.locator("section", { has: page.getByRole("heading", { name: "Browse all" }) });
    expect(await genres.getByRole("link", { name: "Jazz", exact: true }).getAttribute("href")).toBe("/genre/jazz");
    expect(problems).toEqual([]);
    await page.close();
  });

  it("shows the throttling message and the delay when the service limits the rate", async () => {
    await fault({ mode: "retry-after", arg: 7, path: "/api/v1/search", times: 5 });
    const { page } = await open("/search?q=jazz");
    const alert = page.getByRole("alert");
    await expect.poll(() => alert.textContent()).toContain("You are searching a little too fast. Try again shortly.");
    expect(await alert.textContent()).toContain("7s");
    await page.close();
  });
});
