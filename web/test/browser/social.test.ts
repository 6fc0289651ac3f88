// The social screens against the test service in Chromium: a friend's live listening, a
// profile's follow button, a Blend and its invitation, and a jam started and ended. Each
// screen is photographed for a look at the finished page.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import { startTestService, type TestService } from "../../../tests/service/src/server.ts";
import { signedInReplies, startPageSession, type PageSession } from "./chromium";

let service: TestService;
let session: PageSession;
const shots = path.resolve(import.meta.dirname, "../../../build/screenshots/social");
const ada = { email: "ada@tarvello.test", password: "Ada-Friend-Pass-2024" };

beforeAll(async () => {
  await mkdir(shots, { recursive: true });
  service = await startTestService({ port: 0 });
  session = await startPageSession(inject("pageDir"), { serviceUrl: service.url });
});

afterAll(async () => {
  await session?.close();
  await service?.close();
});

afterEach(async () => {
  await fetch(`${service.url}/__test/reset`, { method: "POST" });
});

async function tokenOf(user: { email: string; password: string }): Promise<string> {
  const replies = await signedInReplies(service.url, user);
  return (replies.auth_access_token as { value: string }).value;
}

describe("the social screens against the test service", () => {
  it("shows Ada playing on the friends screen, her position moving", { timeout: 90_000 }, async () => {
    const token = await tokenOf(ada);
    // The test world's songs last seconds: Ada starts the longest one afresh, and again every
    // 2 s until the screen shows her (as a playing client reports on), so that her position is
    // still moving when it shows however long the page takes to load on a busy machine.
    const trackId = "trk-20";
    const reportAda = () =>
      fetch(`${service.url}/api/v1/me/now-playing`, {
        method: "POST",
        headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
        body: JSON.stringify({ trackId, positionMs: 0, durationMs: 11_000, isPlaying: true, deviceId: null, contextType: "queue", contextId: null }),
      });
    expect((await reportAda()).ok).toBe(true);
    const reportsAgain = setInterval(() => void reportAda().catch(() => undefined), 2000);

    let opened: Awaited<ReturnType<typeof session.open>>;
    try {
      opened = await session.open("/friends", await signedInReplies(service.url));
      await expect.poll(() => opened.page.getByRole("article", { name: "Ada Friend" }).textContent()).toContain("Listening now on computer");
    } finally {
      clearInterval(reportsAgain);
    }
    const { page } = opened;
    const card = page.getByRole("article", { name: "Ada Friend" });
    const bar = card.getByRole("progressbar");
    const first = Number(await bar.getAttribute("aria-valuenow"));
    expect(first).toBeLessThan(100);
    await expect.poll(async () => Number(await bar.getAttribute("aria-valuenow"))).toBeGreaterThan(first);
    await page.screenshot({ path: path.join(shots, "friends.png") });
    await page.close();
  });

  it("follows and unfollows Ada from her profile", async () => {
    const { page } = await session.open("/user/ada_friend", await signedInReplies(service.url));
    await expect.poll(() => page.getByRole("heading", { name: "Ada Friend" }).isVisible()).toBe(true);
    const follow = page.getByRole("button", { name: /^(Follow|Unfollow) Ada Friend$/ });
    const startLabel = await follow.getAttribute("aria-label");
    await follow.click();
    const flipped = startLabel === "Follow Ada Friend" ? "Unfollow Ada Friend" : "Follow Ada Friend";
    await expect.poll(() => follow.getAttribute("aria-label")).toBe(flipped);
    await page.screenshot({ path: path.join(shots, "profile.png") });
    await follow.click();
    await expect.poll(() => follow.getAttribute("aria-label")).toBe(startLabel);
    await page.close();
  });

  it("creates a Blend and opens its invitation as another user", { timeout: 90_000 }, async () => {
    const { page } = await session.open("/blend", await signedInReplies(service.url));
    await page.getByRole("button", { name: "Create a Blend" }).click();
    const field = page.getByLabel("Share this invite link");
    // The service's link carries the code as "invite=…" or as the last part of the path.
    await expect.poll(() => field.inputValue()).toMatch(/(invite=|\/blend\/)[A-Za-z0-9_-]+$/);
    const code = (await field.inputValue()).match(/[A-Za-z0-9_-]+$/)![0];
    await page.screenshot({ path: path.join(shots, "blend.png") });
    await page.close();

    const invited = await session.open(`/blend/${code}`, await signedInReplies(service.url, ada));
    const dialog = invited.page.getByRole("dialog", { name: /has invited you to join a Blend$/ });
    await expect.poll(() => dialog.isVisible()).toBe(true);
    await invited.page.screenshot({ path: path.join(shots, "blend-invite.png") });
    await invited.page.close();
  });

  it("starts a jam, shows its invitation and ends it", async () => {
    const { page } = await session.open("/jam", await signedInReplies(service.url));
    await page.getByRole("button", { name: "Start a Jam" }).click();
    const end = page.getByRole("button", { name: "End Jam" });
    await expect.poll(() => end.isVisible()).toBe(true);
    await expect.poll(() => page.getByRole("img", { name: /^QR code linking to / }).isVisible()).toBe(true);
    await page.screenshot({ path: path.join(shots, "jam.png") });
    await end.click();
    await expect.poll(() => page.getByRole("button", { name: "Start a Jam" }).isVisible()).toBe(true);
    await page.close();
  });
});
