import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { startPageSession, type PageSession } from "./chromium";
import { galleryPagePath } from "./static-server";

// A playlist of 10,000 songs draws only about a screenful of rows; scrolling to its end
// brings up the last song with its number. jsdom has no layout, so this runs in Chromium.

let session: PageSession;

beforeAll(async () => {
  session = await startPageSession(inject("pageDir"));
});

afterAll(async () => {
  await session?.close();
});

describe("a long track list", { timeout: 90_000 }, () => {
  it("mounts about a screenful of rows and shows the last song at the end", async () => {
    const page = await session.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(`${session.url}${galleryPagePath}?tracks=10000`);
    const grid = page.getByRole("grid", { name: "Long playlist" });
    await grid.getByRole("row", { name: "Track 1", exact: true }).waitFor();

    await page.screenshot({ path: path.join(os.tmpdir(), "tarvello-track-list.png") });
    const rows = page.locator('[role="rowgroup"] [role="row"]');
    const mounted = await rows.count();
    // 800 px of 56 px rows is about 14, plus a few either side.
    expect(mounted).toBeGreaterThan(8);
    expect(mounted).toBeLessThan(40);

    await page.getByTestId("gallery").evaluate((scroller) => scroller.scrollTo({ top: scroller.scrollHeight }));
    const last = grid.getByRole("row", { name: "Track 10000", exact: true });
    await last.waitFor();
    await expect.poll(() => last.isVisible()).toBe(true);
    expect(await last.locator('[role="gridcell"]').first().textContent()).toContain("10000");
    expect(await rows.count()).toBeLessThan(40);

    // The keyboard walks past the rows in view: focus moves and the list follows.
    await grid.getByRole("row", { name: "Track 9999", exact: true }).focus();
    await page.keyboard.press("Home");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Track 1");
    await page.close();
  });
});
