// The now-playing views in the signed-in layout against the test service: the full-screen
// view with its lyrics and queue, and the side panel with the artist's card. Screenshots go
// to $TARVELLO_SHOTS (default: the system's temp folder).
import os from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { startTestService, type TestService } from "../../../tests/service/src/server.ts";
import { signedInReplies, startPageSession, type PageSession } from "./chromium";

let service: TestService;
let session: PageSession;
const shots = process.env.TARVELLO_SHOTS ?? os.tmpdir();

beforeAll(async () => {
  service = await startTestService({ port: 0 });
  session = await startPageSession(inject("pageDir"), { serviceUrl: service.url });
});

afterAll(async () => {
  await session?.close();
  await service?.close();
});

const step = (name: string) => process.env.TARVELLO_SHOTS && console.log(`now-playing: ${name}`);

async function playFromService(page: Page, token: string, ids: string[]) {
  const tracks = await Promise.all(
    ids.map(async (id) => {
      const answer = await fetch(`${service.url}/api/v1/tracks/${id}`, { headers: { authorization: `Bearer ${token}` } });
      return ((await answer.json()) as { track: unknown }).track;
    }),
  );
  await page.evaluate((list) => {
    const store = (window as unknown as { __tarvelloPlayer: { getState(): { playTrack(t: unknown, o: unknown): void; pause(): void } } }).__tarvelloPlayer;
    store.getState().playTrack(list[0], { contextTracks: list, context: { type: "playlist", id: null, label: "Evening Mix" } });
    store.getState().pause();
  }, tracks);
}

describe("now-playing views against the test service", () => {
  it("shows the full-screen view, its lyrics and queue, then the side panel", async () => {
    const replies = await signedInReplies(service.url);
    const token = (replies.auth_access_token as { value: string }).value;
    const { page, problems } = await session.open("/queue", replies);
    await page.setViewportSize({ width: 1440, height: 900 });
    await expect.poll(() => page.getByTestId("app-layout").isVisible()).toBe(true);
    step("layout");
    await playFromService(page, token, ["trk-20", "trk-21", "trk-22", "trk-06"]);

    await page.evaluate(() => (window as unknown as { __tarvelloPlayer: { setState(s: unknown): void } }).__tarvelloPlayer.setState({ isFullScreen: true }));
    const view = page.getByRole("dialog", { name: "Now playing" });
    await expect.poll(() => view.isVisible()).toBe(true);
    step("view");
    await expect.poll(() => view.getByRole("heading", { name: "Evening Mix" }).isVisible()).toBe(true);
    await expect.poll(() => view.getByRole("region", { name: "Lyrics" }).first().locator("p, button").count()).toBeGreaterThan(0);
    await page.waitForTimeout(600);
    await page.screenshot({ path: path.join(shots, "now-playing-view.png") });
    step("view shot");

    // The device chip's menu takes its own Escape: the view stays open.
    const chip = view.getByRole("button", { name: /this device$|^Connect to a device$|^Playing on / });
    await chip.click();
    const devices = view.getByRole("menu", { name: "Devices" });
    await expect.poll(() => devices.isVisible()).toBe(true);
    await page.screenshot({ path: path.join(shots, "now-playing-devices.png") });
    await page.keyboard.press("Escape");
    await expect.poll(() => devices.count()).toBe(0);
    await page.waitForTimeout(300);
    expect(await view.isVisible()).toBe(true);
    expect(await page.evaluate(() => (window as unknown as { __tarvelloPlayer: { getState(): { isFullScreen: boolean } } }).__tarvelloPlayer.getState().isFullScreen)).toBe(true);

    await view.getByRole("button", { name: "Lyrics", exact: true }).click();
    await expect.poll(() => view.getByRole("region", { name: "Lyrics" }).first().isVisible()).toBe(true);
    await page.waitForTimeout(400);
    await page.screenshot({ path: path.join(shots, "now-playing-lyrics.png") });

    await view.getByRole("button", { name: "Queue", exact: true }).click();
    await expect.poll(() => view.getByRole("complementary", { name: "Queue" }).isVisible()).toBe(true);
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(shots, "now-playing-queue.png") });

    await page.keyboard.press("Escape");
    await expect.poll(() => view.getByRole("complementary", { name: "Queue" }).count()).toBe(0);
    await page.evaluate(() => (window as unknown as { __tarvelloPlayer: { setState(s: unknown): void } }).__tarvelloPlayer.setState({ isFullScreen: false }));
    await expect.poll(() => view.count()).toBe(0);

    await page.getByRole("button", { name: "Now Playing View" }).click();
    const panel = page.getByRole("complementary", { name: "Now Playing View" });
    await expect.poll(() => panel.isVisible()).toBe(true);
    await expect.poll(() => panel.getByRole("region", { name: "About the artist" }).isVisible()).toBe(true);
    await expect.poll(() => panel.getByRole("button", { name: /this device$|^Connect to a device$|^Playing on / }).isVisible()).toBe(true);
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(shots, "now-playing-panel.png") });
    // The artwork stays inside its square, under the header.
    const header = await panel.locator("header").boundingBox();
    const artwork = await panel.locator("img").first().boundingBox();
    expect(artwork!.y).toBeGreaterThan(header!.y + header!.height - 1);
    expect(artwork!.height).toBeLessThan(400);

    expect(problems.filter((problem) => !/Failed to load resource|Fullscreen/.test(problem))).toEqual([]);
    await page.close();
  }, 120_000);
  // Each frame of an animation is a repaint in the desktop client, of whatever covers it.
  it("stills the layout's animations under the full-screen view, and starts them again once it closes", async () => {
    const { page } = await session.open("/queue", await signedInReplies(service.url));
    await expect.poll(() => page.getByTestId("app-layout").isVisible()).toBe(true);
    await page.evaluate(() => {
      const bars = document.createElement("span");
      bars.id = "probe-bars";
      bars.className = "now-playing-bars is-playing";
      bars.innerHTML = "<span></span><span></span><span></span>";
      document.querySelector("main")!.prepend(bars);
    });
    const states = () => page.evaluate(() => document.getElementById("probe-bars")!.getAnimations({ subtree: true }).map((animation) => animation.playState));
    const fullScreen = (on: boolean) => page.evaluate((isFullScreen) => (window as unknown as { __tarvelloPlayer: { setState(s: unknown): void } }).__tarvelloPlayer.setState({ isFullScreen }), on);
    await expect.poll(states).toEqual(["running", "running", "running"]);
    await fullScreen(true);
    await expect.poll(() => page.getByRole("dialog", { name: "Now playing" }).isVisible()).toBe(true);
    await expect.poll(states).toEqual(["paused", "paused", "paused"]);
    await fullScreen(false);
    await expect.poll(() => page.getByRole("dialog", { name: "Now playing" }).count()).toBe(0);
    await expect.poll(states).toEqual(["running", "running", "running"]);
    await page.close();
  });
});
