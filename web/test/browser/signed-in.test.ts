// The signed-in page against the test service: the page's API calls go through the page
// server's stand-in for the host's "api" scheme to a service started for this file, with the
// token of a user signed in there. Copy this file to test a screen against the world.service.
import { afterEach, describe, expect, it } from "vitest";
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
});
