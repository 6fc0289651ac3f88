import { tmpdir } from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { FakeReply } from "../../src/testing/bridge";
import { luminanceVariance, signedOutReplies, pageWithServicePerFile } from "./chromium";

// The sign-in screen asks the service which providers it offers, so a service answers here too.
const world = pageWithServicePerFile();

const signedOut = signedOutReplies;

describe("page start", () => {
  it.each<{ name: string; replies: Record<string, FakeReply> | null; route: string; location: string }>([
    { name: "the host holds no session", replies: signedOut, route: "/", location: "/login" },
    { name: "the host holds no session, on a deeper path", replies: signedOut, route: "/album/a1", location: "/login?next=%2Falbum%2Fa1" },
    { name: "the host refuses the status", replies: { ...signedOut, auth_status: { error: "Connection lost." } }, route: "/home", location: "/login" },
    { name: "there is no host", replies: null, route: "/", location: "/login" },
  ])("shows the sign-in screen when $name", async ({ replies, route, location }) => {
    const { page, problems } = await world.session.open(route, replies);

    await expect.poll(() => page.getByRole("heading", { name: "Log in to Tarvello" }).isVisible()).toBe(true);
    const state = await page.evaluate(() => ({
      location: window.location.pathname + window.location.search,
      sealed: Object.isSealed(Object.prototype),
      device: localStorage.getItem("tarvello:desktop-device"),
      presence: sessionStorage.getItem("tarvello:now-playing-device"),
      mark: typeof (window as { __tarvelloStartupMark?: number }).__tarvelloStartupMark,
    }));
    expect(state).toMatchObject({ location, sealed: true, mark: "number" });
    expect(state.device).toMatch(/^[0-9a-f-]{36}$/);
    expect(state.presence).toBe(state.device);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("declares the page ready for links only after it listens for them", async () => {
    const { page } = await world.session.open("/", signedOut);
    await expect.poll(() => page.getByRole("heading", { name: "Log in to Tarvello" }).isVisible()).toBe(true);
    const calls = await page.evaluate(() => window.__TARVELLO_TEST_BRIDGE__?.calls ?? []);
    const listenedAt = calls.findIndex((c) => c.cmd === "plugin:event|listen" && c.args?.event === "tarvello://navigate");
    const readyAt = calls.findIndex((c) => c.cmd === "deep_link_ready");
    expect(listenedAt).toBeGreaterThanOrEqual(0);
    expect(readyAt).toBeGreaterThan(listenedAt);
    await page.close();
  });

  it("loads the Inter font and paints a screen that is not blank", async () => {
    const { page, problems } = await world.session.open("/login", signedOut);
    await expect.poll(() => page.getByRole("heading", { name: "Log in to Tarvello" }).isVisible()).toBe(true);
    await page.evaluate(() => document.fonts.ready);

    const fontLoaded = await page.evaluate(() => document.fonts.check('48px "Inter Variable"'));
    const shot = await page.screenshot({ path: path.join(tmpdir(), `tarvello-startup-${process.pid}.png`) });

    expect(fontLoaded).toBe(true);
    expect(luminanceVariance(shot)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });
});
