// The insight screens against the test service, with a screenshot of each to look at.
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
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
    await expect.poll(() => page.getByText(text, { exact: true }).first().isVisible(), { timeout: 20_000 }).toBe(true);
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
    await page.getByRole("link", { name: /^Previous month/ }).click({ timeout: 60_000 });
    await page.getByRole("link", { name: /Top Artist/ }).click({ timeout: 60_000 });
    await expect.poll(() => page.getByRole("heading", { name: /^You listened to \d+ artists this month\.$/ }).isVisible(), { timeout: 20_000 }).toBe(true);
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
