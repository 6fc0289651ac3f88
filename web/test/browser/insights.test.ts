// The insight screens against the test service, with a screenshot of each to look at.
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { PlaylistDnaResponse } from "@/api/contracts";
import { defaultScatterView, ScatterFrame, scatterPoints } from "@/features/insights/lib/scatter";
import { luminanceVariance, signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();

const shot = (name: string) => path.join(tmpdir(), `tarvello-insights-${name}-${process.pid}.png`);
// The test listener's "Focus" playlist.
const playlist = "00000010-0000-4000-8000-000000000001";

describe("insight screens against the test service", () => {
  it.each([
    ["stats", "/stats", "Your Listening Stats"],
    ["capsule", "/capsule", "Earlier capsules"],
    ["archive", "/archive", "Music archive"],
    ["dna", "/dna", "How your taste moved"],
    ["time-machine-day", "/time-machine?g=day", "Time Machine"],
    ["time-machine-year", "/time-machine?g=year", "Month by month"],
    ["playlist-dna", `/playlist/${playlist}/dna`, "Playlist DNA"],
  ])("shows %s with the test user's history", async (name, route, text) => {
    const { page, problems } = await world.session.open(route, await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 1280, height: 900 });
    await expect.poll(() => page.getByText(text, { exact: true }).first().isVisible()).toBe(true);
    // The time machine has answered: its skeleton is gone.
    await expect.poll(() => page.getByRole("status", { name: "Travelling" }).count()).toBe(0);
    if (name === "dna") {
      // The canvas has painted: some of its pixels are no longer blank.
      await expect
        .poll(() =>
          page.locator("canvas").first().evaluate((canvas: HTMLCanvasElement) => {
            const data = canvas.getContext("2d")?.getImageData(0, 0, canvas.width, canvas.height).data ?? [];
            let painted = 0;
            for (let i = 3; i < data.length; i += 4) if (data[i] > 0) painted += 1;
            return painted;
          }),
        )
        .toBeGreaterThan(1000);
    }
    if (name === "playlist-dna") {
      // Artwork drawn into the map makes its pixels unreadable; the song list shows the analysis arrived.
      await expect.poll(() => page.getByRole("img", { name: /A 3D map of the playlist's songs/ }).isVisible()).toBe(true);
      await expect.poll(() => page.getByRole("meter", { name: "Energy" }).isVisible()).toBe(true);
    }
    const png = await page.screenshot({ path: shot(name), fullPage: false });
    expect(luminanceVariance(png)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the capsule's ranked artists", () => {
  it("open the artist menu from a row's more button, and close it with Escape", async () => {
    const { page, problems } = await world.session.open("/capsule", await signedInReplies(world.service.url));
    // The month shown first may have nothing yet; every earlier capsule of the test user has plays.
    await page.getByRole("link", { name: /^Previous month/ }).click();
    await page.getByRole("link", { name: /Top Artist/ }).click();
    await expect.poll(() => page.getByRole("heading", { name: /^You listened to \d+ artists this month\.$/ }).isVisible()).toBe(true);
    const more = page.getByRole("button", { name: /^More options for / }).first();
    await more.click();
    await expect.poll(() => page.getByRole("menuitem").allTextContents()).toEqual([expect.stringMatching(/^(Un)?[Ff]ollow$/), expect.stringMatching(/^(Un)?[Pp]in artist$/), "Go to artist radio", "Copy link to artist"]);
    await page.screenshot({ path: shot("capsule-artists-menu") });
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("menu").count()).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the playlist map", () => {
  it.each(["dark", "light"] as const)("picks the song whose drawn point is clicked (%s theme)", async (theme) => {
    const replies = await signedInReplies(world.service.url);
    const token = String((replies.auth_access_token as { value: unknown }).value);
    // A map that stands still (less motion asked for) sits at its first view, where the test
    // places the songs as the page does.
    const { page, problems } = await world.session.open(`/playlist/${playlist}/dna`, replies, async (tab) => {
      await tab.emulateMedia({ reducedMotion: "reduce" });
      // The account's appearance in the case's theme, newer than any kept copy.
      await tab.route("**/api/v1/account/personalization", (reply) =>
        reply.request().method() === "GET"
          ? reply.fulfill({ json: { audioEffects: null, appearance: { value: { mode: theme }, updatedAt: Date.now() + 86_400_000 } } })
          : reply.fulfill({ json: { updatedAt: Date.now() } }),
      );
    });
    // The smallest window, where the picked song's panel must fit beside nothing.
    await page.setViewportSize({ width: 940, height: 600 });
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    const map = page.getByRole("img", { name: /A 3D map of the playlist's songs/ });
    await map.waitFor();
    await map.scrollIntoViewIfNeeded();
    const dna = (await (await fetch(`${world.service.url}/api/v1/playlist-dna/${playlist}`, { headers: { authorization: `Bearer ${token}` } })).json()) as PlaylistDnaResponse;
    const size = await map.evaluate((canvas) => ({ width: canvas.clientWidth, height: canvas.clientHeight }));
    const frame = new ScatterFrame().project(scatterPoints(dna.tracks), defaultScatterView, size);
    // The nearest song, drawn over all the others.
    const nearest = frame.order[frame.order.length - 1]!;
    const title = dna.tracks[nearest]!.title;
    expect(await page.getByRole("heading", { name: title, level: 2 }).count()).toBe(0);
    await map.click({ position: { x: frame.sx[nearest]!, y: frame.sy[nearest]! } });
    await expect.poll(() => page.getByRole("heading", { name: title, level: 2 }).isVisible()).toBe(true);
    await expect.poll(() => page.getByRole("button", { name: "Song radio" }).isVisible()).toBe(true);
    // The panel fits the main area: nothing, the map included, pushed past its edge.
    const overflow = await page.evaluate(() => {
      const main = document.querySelector('[data-testid="main-scroll"]')!;
      return main.scrollWidth - main.clientWidth;
    });
    expect(overflow).toBe(0);
    await page.screenshot({ path: shot(`playlist-dna-pick-${theme}`) });
    // A click where no song is clears the pick.
    await map.click({ position: { x: 4, y: size.height - 4 } });
    await expect.poll(() => page.getByRole("heading", { name: title, level: 2 }).count()).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });
});
