import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { FakeReply } from "../../src/test/bridge";
import { luminanceVariance, startPageSession, type PageSession } from "./chromium";

let session: PageSession;

beforeAll(async () => {
  session = await startPageSession(inject("pageDir"));
});

afterAll(async () => {
  await session?.close();
});

describe("start-up screen", () => {
  it.each<{ name: string; replies: Record<string, FakeReply> | null; status: string; calls: string[] }>([
    {
      name: "the host answers its version",
      replies: { "plugin:app|version": { value: "1.15.4" } },
      status: "Desktop host 1.15.4",
      calls: ["plugin:app|version"],
    },
    {
      name: "the host refuses the call",
      replies: { "plugin:app|version": { error: "command not allowed" } },
      status: "command not allowed",
      calls: ["plugin:app|version"],
    },
    { name: "there is no host", replies: null, status: "Running without the desktop host", calls: [] },
  ])("shows the page when $name", async ({ replies, status, calls }) => {
    const { page, problems } = await session.open("/", replies);

    await expect.poll(() => page.getByTestId("host-status").textContent()).toBe(status);
    await expect(page.getByRole("heading", { name: "Tarvello" }).isVisible()).resolves.toBe(true);
    const made = await page.evaluate(() => window.__TARVELLO_TEST_BRIDGE__?.calls.map((c) => c.cmd) ?? []);
    expect(made).toEqual(calls);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("loads the Inter font and paints a screen that is not blank", async () => {
    const { page, problems } = await session.open("/library", { "plugin:app|version": { value: "1.15.4" } });
    await expect.poll(() => page.getByTestId("host-status").textContent()).toBe("Desktop host 1.15.4");
    await page.evaluate(() => document.fonts.ready);

    const fontLoaded = await page.evaluate(() => document.fonts.check('48px "Inter Variable"'));
    const shot = await page.screenshot({ path: path.join(tmpdir(), `tarvello-startup-${process.pid}.png`) });

    expect(fontLoaded).toBe(true);
    expect(luminanceVariance(shot)).toBeGreaterThan(5);
    expect(problems).toEqual([]);
    await page.close();
  });
});
