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
