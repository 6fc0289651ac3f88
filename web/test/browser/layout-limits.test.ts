// The signed-in layout at its limits: the smallest window with a side panel open, and what
// hostile or unlucky content (very long words, very long messages) does to the boxes around it.
// jsdom has no layout, so these run in Chromium against the test service.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();
// An open sidebar: its 280 px minimum, less the rounding of the panel group's percentages.
const openSidebar = 260;

async function widths(page: Page) {
  return page.evaluate(() => {
    const width = (selector: string) => document.querySelector(selector)?.getBoundingClientRect().width ?? 0;
    return { sidebar: width("[data-sidebar-mode]"), main: width('[data-testid="main-scroll"]') };
  });
}

describe("the smallest window with a side panel", () => {
  it.each([
    { panel: "Queue", label: "Queue" },
    { panel: "Now Playing View", label: "Now Playing View" },
  ])("folds the sidebar to its rail while the $panel panel is open, and back after", async ({ panel, label }) => {
    const { page, problems } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await page.getByTestId("library-sidebar").waitFor();
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);

    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(() => page.getByRole("complementary", { name: label }).isVisible()).toBe(true);
    // The rail, not a sidebar squeezed below the width its names need.
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    await expect.poll(async () => (await widths(page)).main).toBeGreaterThanOrEqual(440);

    // Opening the library from the rail gives the panel's room back to it.
    await page.getByRole("button", { name: "Open Your Library" }).click();
    await expect.poll(() => page.getByRole("complementary", { name: label }).count()).toBe(0);
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);

    // Closing the panel unfolds a sidebar that the panel folded.
    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("keeps the sidebar open beside a panel on a wide window", async () => {
    const { page } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 1920, height: 1080 });
    await page.getByTestId("library-sidebar").waitFor();
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await expect.poll(() => page.getByRole("complementary", { name: "Queue" }).isVisible()).toBe(true);
    await page.waitForTimeout(400);
    expect((await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);
    await page.close();
  });
});
