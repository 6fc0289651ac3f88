// The library sidebar's drag-and-drop with a real pointer in Chromium, on a test-only page
// built beside the application whose service answers inside the page.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startPageSession, type PageSession } from "./chromium";
import type { LabRequest } from "./sidebar/service";

const webRoot = fileURLToPath(new URL("../..", import.meta.url));
let outDir: string;
let session: PageSession;
let page: Page;

beforeAll(async () => {
  outDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-sidebar-lab-"));
  await build({
    root: webRoot,
    logLevel: "warn",
    build: { outDir, rollupOptions: { input: path.join(webRoot, "test/browser/sidebar/index.html") } },
  });
  await writeFile(path.join(outDir, "index.html"), "<!doctype html><title>Sidebar lab</title>");
  session = await startPageSession(outDir);
});

afterAll(async () => {
  await session?.close();
  if (outDir) await rm(outDir, { recursive: true, force: true });
});

beforeEach(async () => {
  await page?.close();
  ({ page } = await session.open("/test/browser/sidebar/index.html", null));
  await expect.poll(() => page.getByRole("link", { name: /Charlie/ }).isVisible()).toBe(true);
});

const entry = (name: string) => page.getByRole("list", { name: "Your Library entries" }).getByRole("link", { name: new RegExp(name) });
const requests = () => page.evaluate(() => window.__sidebarLab!.requests) as Promise<LabRequest[]>;
const namesShown = () => page.getByRole("list", { name: "Your Library entries" }).getByRole("link").evaluateAll((links) => links.map((link) => link.querySelector(".truncate")?.textContent ?? ""));

/** Presses on one entry, moves in small steps past the 5 px threshold onto the other's centre, and lets go. */
async function drag(from: string, to: string) {
  const start = (await entry(from).boundingBox())!;
  const end = (await entry(to).boundingBox())!;
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2 + 8, { steps: 4 });
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, { steps: 12 });
  await page.mouse.up();
}

describe("the sidebar's drag-and-drop in Chromium", () => {
  it("moves an entry above another and saves the whole order", async () => {
    await page.screenshot({ path: path.join(os.tmpdir(), "tarvello-sidebar-lab.png") });
    await drag("Charlie", "Alpha");
    await expect.poll(namesShown).toEqual(["Liked Songs", "Road folder", "Charlie", "Alpha", "Bravo"]);
    await expect
      .poll(async () => (await requests()).filter((request) => request.method === "PUT"))
      .toEqual([{ method: "PUT", path: expect.stringMatching(/\/api\/v1\/library\/sidebar-order$/), body: { order: ["f1", "pc", "pa", "pb"] } }]);
  });

  it("a playlist dropped on a folder moves into it, and the order stays", async () => {
    await drag("Bravo", "Road folder");
    await expect
      .poll(async () => (await requests()).filter((request) => request.method === "POST"))
      .toEqual([{ method: "POST", path: expect.stringMatching(/\/api\/v1\/library\/folders\/f1\/playlists$/), body: { playlistId: "pb" } }]);
    expect((await requests()).some((request) => request.method === "PUT")).toBe(false);
  });
});

describe("a library of 2,000 playlists in Chromium", () => {
  const drawnEntries = (list: ReturnType<Page["getByRole"]>) => list.getByRole("listitem").count();

  it.each(["List", "Compact", "Grid"])("draws only the sidebar's entries in view in the %s view, and scrolls to the last", async (view) => {
    await page.close();
    ({ page } = await session.open("/test/browser/sidebar/index.html?playlists=2000", null));
    const list = page.getByRole("list", { name: "Your Library entries" });
    await list.getByRole("link", { name: /Charlie/ }).waitFor();
    await page.getByRole("button", { name: "Sort and view" }).click();
    await page.getByRole("menuitemradio", { name: view }).click();
    await page.keyboard.press("Escape");
    // 800 px of entries is at most a few dozen, whatever the library holds.
    await expect.poll(() => drawnEntries(list)).toBeGreaterThan(4);
    expect(await drawnEntries(list)).toBeLessThan(80);
    const scroller = list.locator("xpath=..");
    await scroller.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    const last = list.getByRole("link", { name: /Playlist 2000/ });
    await expect.poll(() => last.isVisible()).toBe(true);
    expect(await drawnEntries(list)).toBeLessThan(80);
    await page.screenshot({ path: path.join(os.tmpdir(), `tarvello-sidebar-2000-${view.toLowerCase()}.png`) });
  });

  it("moves an entry in a long library and saves the whole order", async () => {
    await page.close();
    ({ page } = await session.open("/test/browser/sidebar/index.html?playlists=2000", null));
    await entry("Charlie").waitFor();
    await drag("Playlist 2", "Alpha");
    await expect
      .poll(async () => (await requests()).filter((request) => request.method === "PUT").map((request) => (request.body as { order: string[] }).order.slice(0, 5)))
      .toEqual([["f1", "px2", "pa", "pb", "pc"]]);
    const saved = (await requests()).find((request) => request.method === "PUT")!.body as { order: string[] };
    expect(saved.order).toHaveLength(2004);
  });

  it("draws only the library screen's cards in view, and scrolls to the last", async () => {
    await page.close();
    ({ page } = await session.open("/test/browser/sidebar/index.html?playlists=2000&screen=library", null));
    await page.setViewportSize({ width: 1280, height: 800 });
    const grid = page.getByRole("list", { name: "Playlists" });
    await grid.getByRole("link", { name: /Alpha/ }).first().waitFor();
    await expect.poll(() => drawnEntries(grid)).toBeGreaterThan(4);
    expect(await drawnEntries(grid)).toBeLessThan(120);
    await page.getByTestId("main").evaluate((main) => main.scrollTo({ top: main.scrollHeight }));
    await page.getByTestId("main").evaluate((main) => new Promise((resolve) => requestAnimationFrame(() => resolve(main.scrollTo({ top: main.scrollHeight })))));
    const last = grid.getByRole("link", { name: "Playlist 999", exact: true });
    await expect.poll(() => last.isVisible()).toBe(true);
    expect(await drawnEntries(grid)).toBeLessThan(120);
    await page.screenshot({ path: path.join(os.tmpdir(), "tarvello-library-2000.png") });
  });
});
