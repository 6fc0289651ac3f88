// The signed-in page against the test service: the page's API calls go through the page
// server's stand-in for the host's "api" scheme to a service started for this file, with the
// token of a user signed in there. Copy this file to test a screen against the world.service.
import { afterEach, describe, expect, it } from "vitest";
import { PNG } from "pngjs";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();

afterEach(async () => {
  // Every test starts from the seed world with no fault rules.
  await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
});

async function addFault(rule: { mode: string; path?: string; times?: number }) {
  const answer = await fetch(`${world.service.url}/__test/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(rule),
  });
  expect(answer.ok).toBe(true);
}

describe("the signed-in layout against the test service", () => {
  it("shows the layout with the test user's name once the service has answered the user's record", async () => {
    const { page, problems } = await world.session.open("/home", await signedInReplies(world.service.url));
    const meAnswer = page.waitForResponse((response) => response.url().endsWith("/__api/api/v1/me"));

    await expect.poll(() => page.getByTestId("app-layout").isVisible()).toBe(true);
    // The layout waits for the user's preferences, which only the service's answer carries.
    expect((await meAnswer).status()).toBe(200);
    // The title bar's account menu carries the name the service answered.
    await expect.poll(() => page.getByRole("button", { name: "Account menu" }).textContent()).toBe("T");
    await page.getByRole("button", { name: "Account menu" }).click();
    await expect.poll(() => page.getByRole("menu", { name: "Account" }).textContent()).toContain("Test Listener");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("region", { name: "Home" }).isVisible()).toBe(true);
    const unhandled = await page.evaluate(() => window.__TARVELLO_TEST_BRIDGE__?.unhandled ?? []);
    expect(unhandled, JSON.stringify(unhandled)).toEqual([]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("returns to the sign-in screen when the service refuses the session's token", async () => {
    const replies = await signedInReplies(world.service.url);
    await addFault({ mode: "unauthorized", path: "/api/v1/", times: 100 });
    const { page } = await world.session.open("/library", replies);

    await expect.poll(() => page.getByRole("heading", { name: "Log in to Tarvello" }).isVisible()).toBe(true);
    const state = await page.evaluate(() => ({
      location: window.location.pathname,
      forgot: window.__TARVELLO_TEST_BRIDGE__?.calls.some((call) => call.cmd === "auth_forget"),
    }));
    expect(state).toEqual({ location: "/login", forgot: true });
    await page.close();
  });

  // The header's tint washes down behind the action row; drawn over it, a magenta wash turned the
  // green play button grey, so that it read as disabled.
  it.each([
    ["a magenta playlist", "/playlist/00000010-0000-4000-8000-000000000001", "Play Morning Focus"],
    ["a green album", "/album/alb-02", "Play Harbor Lights"],
  ])("paints the play button of %s in the brand green", async (_name, route, label) => {
    const { page } = await world.session.open(route, await signedInReplies(world.service.url));
    const button = page.getByRole("button", { name: label, exact: true });
    await button.waitFor();
    // The tint has been read from the artwork and applied.
    await expect.poll(() => page.getByTestId("header-tint").getAttribute("data-tint")).toMatch(/^#/);
    const { data, width, height } = PNG.sync.read(await button.screenshot({ animations: "disabled" }));
    // A point inside the circle, left of the icon.
    const at = (Math.round(height / 2) * width + Math.round(width / 4)) * 4;
    const painted = [data[at], data[at + 1], data[at + 2]];
    const brand = [30, 215, 96];
    expect(painted.every((channel, i) => Math.abs(channel - brand[i]) <= 12), `painted rgb(${painted.join(", ")})`).toBe(true);
    await page.close();
  });
});
