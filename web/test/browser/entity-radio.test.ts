import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { luminanceVariance, signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();
const shots = path.join(tmpdir(), "tarvello-entity-shots");

afterEach(async () => {
  await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
});

async function open(route: string, colorScheme: "dark" | "light" = "dark") {
  const opened = await world.session.open(route, await signedInReplies(world.service.url));
  await opened.page.emulateMedia({ colorScheme });
  // The theme attribute, as the appearance settings set it.
  await opened.page.evaluate((mode) => document.documentElement.setAttribute("data-theme", mode), colorScheme);
  return opened;
}

const h1 = (page: Page, name: string) => page.getByRole("heading", { level: 1, name, exact: true });

describe("entity screens and radio against the test service", () => {
  // The test world: "Harbor Lights" (alb-02) by Neon Harbor (art-2); "Overdrive" opens it.
  const screens = [
    { name: "discover", route: "/discover", heading: "Discover" },
    { name: "album", route: "/album/alb-02", heading: "Harbor Lights" },
    { name: "artist", route: "/artist/art-2", heading: "Neon Harbor" },
    { name: "genre", route: "/genre/synthwave", heading: "Synthwave" },
    { name: "radio", route: "/radio", heading: "Radio" },
  ];

  const loadedWhereSeen = (images: Element[]) =>
    new Promise<boolean>((resolve) => {
      if (images.length === 0) return resolve(true);
      const observer = new IntersectionObserver((entries) => {
        observer.disconnect();
        resolve(entries.every((entry) => !entry.isIntersecting || (entry.target as HTMLImageElement).complete));
      });
      for (const image of images) observer.observe(image);
    });

  it.each(["dark", "light"] as const)("paints every screen in the %s theme", { timeout: 120_000 }, async (theme) => {
    mkdirSync(shots, { recursive: true });
    for (const { name, route, heading } of screens) {
      const { page, problems } = await open(route, theme);
      await expect.poll(() => h1(page, heading).isVisible()).toBe(true);
      // Every image the user can see has loaded; lazy ones scrolled out of sight (the sidebar's
      // lower entries) are not asked for until they come into view.
      await expect.poll(() => page.locator("img").evaluateAll(loadedWhereSeen)).toBe(true);
      const png = await page.screenshot({ path: path.join(shots, `${name}-${theme}.png`) });
      expect(luminanceVariance(png)).toBeGreaterThan(5);
      expect(problems).toEqual([]);
      await page.close();
    }
  });

  it("opens a song's screen from the album and the album back from the song", async () => {
    const { page, problems } = await open("/album/alb-02");
    await page.getByRole("link", { name: "Overdrive", exact: true }).first().click();
    await expect.poll(() => h1(page, "Overdrive").isVisible()).toBe(true);
    await page.screenshot({ path: path.join(shots, "track-dark.png") });
    const fromAlbum = page.locator("section", { has: page.getByRole("heading", { name: "From the album" }) });
    await fromAlbum.getByRole("link").first().click();
    await expect.poll(() => h1(page, "Harbor Lights").isVisible()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("opens the library's artist menu from the artist screen, and pins the artist from it", async () => {
    const { page, problems } = await open("/artist/art-2");
    await expect.poll(() => page.getByText("455,000 monthly listeners").isVisible()).toBe(true);
    const more = page.getByRole("button", { name: "More options for Neon Harbor" });
    const items = () => page.getByRole("menuitem").allTextContents();
    // The library holds the artist once the sidebar has loaded it: followed, not pinned.
    await expect
      .poll(async () => {
        await more.click();
        const shown = await items();
        await page.keyboard.press("Escape");
        return shown;
      })
      .toEqual(["Unfollow", "Pin artist", "Go to artist radio", "Copy link to artist"]);
    await more.click();
    await page.getByRole("menuitem", { name: "Pin artist" }).click();
    await expect.poll(() => page.getByText("Pinned to Library").isVisible()).toBe(true);
    await more.press("Enter");
    await expect.poll(items).toContain("Unpin artist");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("menu").count()).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("starts the album's radio from its menu, tunes it on the radio screen and removes it", async () => {
    const { page } = await open("/album/alb-02");
    await page.getByRole("button", { name: "More options for Harbor Lights" }).click();
    await page.getByRole("menuitem", { name: "Go to album radio" }).click();
    await expect.poll(() => page.getByText("Playing Harbor Lights Radio").isVisible()).toBe(true);

    await page.evaluate(() => {
      history.pushState({}, "", "/radio");
      dispatchEvent(new PopStateEvent("popstate"));
    });
    const featured = page.getByRole("region", { name: "Featured station" });
    await expect.poll(() => featured.getByRole("heading", { name: "Harbor Lights Radio" }).isVisible()).toBe(true);
    await featured.getByRole("button", { name: "Tune" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("radio", { name: /Discover/ }).click();
    await expect.poll(() => dialog.getByRole("status").textContent()).not.toBe("Saving…");
    await page.keyboard.press("Escape");
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => featured.getByRole("list", { name: "Tuning" }).textContent()).toContain("Discover");

    await page.getByRole("button", { name: "Remove Harbor Lights Radio" }).click({ force: true });
    await expect.poll(() => page.getByRole("heading", { name: "Your stations" }).count()).toBe(0);
    await page.close();
  });
});
