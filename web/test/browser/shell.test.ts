import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();

async function boxes(page: Page) {
  return page.evaluate(() => {
    const box = (selector: string) => {
      const element = document.querySelector(selector);
      if (!element) return null;
      const rect = element.getBoundingClientRect();
      return { left: rect.left, width: rect.width, visible: rect.width > 0 && getComputedStyle(element).visibility !== "hidden" };
    };
    return {
      group: box("#tarvello-layout") ?? box("[data-group]"),
      sidebar: box("[data-sidebar-mode]"),
      sidebarContent: box('[data-testid="library-sidebar"]'),
      main: box('[data-testid="main-scroll"]'),
      separator: box("[data-separator]") ?? box('[role="separator"]'),
    };
  });
}

describe("the signed-in shell", () => {
  it("sizes the sidebar for each mode at 1280 px and hides it below 768 px", async () => {
    const { page, problems } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 1280, height: 820 });
    await page.getByTestId("library-sidebar").waitFor();

    const near = (actual: number, expected: number) => expect(Math.abs(actual - expected)).toBeLessThanOrEqual(2);

    let layout = await boxes(page);
    // The panels share what the separator (6 px and 4 px margins) leaves of the group; open,
    // 22 % of that, but never below 280 px.
    const panelSpace = (group: number) => group - 14;
    const openWidth = (group: number) => Math.max(280, panelSpace(group) * 0.22);
    near(layout.sidebar!.width, openWidth(layout.group!.width));
    expect(layout.separator?.visible).toBe(true);

    await page.getByRole("button", { name: "Show more" }).click();
    await expect.poll(async () => (await boxes(page)).sidebar!.width).toBeGreaterThan(600);
    layout = await boxes(page);
    near(layout.sidebar!.width, panelSpace(layout.group!.width) * 0.62);

    await page.getByRole("button", { name: "Collapse Your Library" }).click();
    await expect.poll(async () => (await boxes(page)).sidebar!.width).toBeLessThan(100);
    layout = await boxes(page);
    expect(layout.sidebar!.width).toBe(72);
    expect(layout.separator?.visible ?? false).toBe(false);

    await page.getByRole("button", { name: "Open Your Library" }).click();
    await expect.poll(async () => (await boxes(page)).sidebar!.width).toBeGreaterThan(100);
    layout = await boxes(page);
    near(layout.sidebar!.width, openWidth(layout.group!.width));

    await page.setViewportSize({ width: 700, height: 820 });
    await expect.poll(async () => (await boxes(page)).sidebarContent?.visible ?? false).toBe(false);
    layout = await boxes(page);
    near(layout.main!.width, 700);
    near(layout.main!.left, 0);
    expect(layout.separator?.visible ?? false).toBe(false);
    expect(problems).toEqual([]);
    await page.close();
  });
});
