// The password-reset screen against the test service, whose tokens say what they are.
import { describe, expect, it } from "vitest";
import { signedOutReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();

describe("the reset-password screen", () => {
  it("checks a valid link, refuses differing passwords without sending, and resets", async () => {
    const { page, problems } = await world.session.open("/reset-password?token=reset-valid", signedOutReplies);
    const password = page.getByLabel("New password", { exact: true });
    await password.waitFor();
    await password.fill("Listen-Test-2024");
    await page.getByLabel("Confirm new password").fill("Listen-Test-2025");
    await page.getByRole("button", { name: "Reset password" }).click();
    await expect.poll(() => page.getByRole("alert").textContent()).toContain("Those passwords do not match.");

    await page.getByLabel("New password", { exact: true }).fill("Listen-Test-2024");
    await page.getByLabel("Confirm new password").fill("Listen-Test-2024");
    await page.getByRole("button", { name: "Reset password" }).click();
    await expect.poll(() => page.getByRole("heading", { name: "Password updated" }).isVisible()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    { token: "reset-used", title: "This link has already been used" },
    { token: "reset-expired", title: "This link has expired" },
    { token: "reset-unknown", title: "This link is not valid" },
  ])("shows $token only as what it is, with the way to a new one", async ({ token, title }) => {
    const { page, problems } = await world.session.open(`/reset-password?token=${token}`, signedOutReplies);
    await expect.poll(() => page.getByRole("heading", { level: 1 }).textContent()).toBe(title);
    expect(await page.getByRole("link", { name: "Request a new link" }).getAttribute("href")).toBe("/forgot-password");
    expect(await page.getByText(/Choose a new password|Pick something you have not used/).count()).toBe(0);
    expect(await page.getByLabel("New password", { exact: true }).count()).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the signed-out screens in the smallest window", () => {
  // The window's buttons sit in a 36 px strip across the top of the window.
  const controlsStrip = 36;

  it.each([
    { path: "/login", button: "Log in", fits: true },
    { path: "/register", button: "Create account", fits: false },
  ])("$path scrolls only below the window buttons and fits when it can", async ({ path, button, fits }) => {
    const { page, problems } = await world.session.open(path, signedOutReplies);
    await page.setViewportSize({ width: 940, height: 600 });
    const submit = page.getByRole("button", { name: button });
    await submit.waitFor();
    await expect.poll(() => page.evaluate(() => document.getAnimations().every((a) => a.playState !== "running"))).toBe(true);
    const frame = await page.evaluate(() => {
      const scrollers = Array.from(document.querySelectorAll<HTMLElement>("body *")).filter((element) => {
        const style = getComputedStyle(element);
        return /(auto|scroll)/.test(style.overflowY) && element.scrollHeight > element.clientHeight;
      });
      return {
        scrollerTops: scrollers.map((element) => element.getBoundingClientRect().top),
        pageScrolls: document.scrollingElement!.scrollHeight > innerHeight,
      };
    });
    expect(frame.pageScrolls).toBe(false);
    for (const top of frame.scrollerTops) expect(top).toBeGreaterThanOrEqual(controlsStrip);
    if (fits) {
      expect(frame.scrollerTops).toEqual([]);
      const box = (await submit.boundingBox())!;
      expect(box.y + box.height).toBeLessThanOrEqual(600);
      for (const name of ["Continue with Google", "Continue with GitHub", "Continue with Discord"])
        expect(await page.getByRole("button", { name }).isVisible(), name).toBe(true);
    }
    expect(problems).toEqual([]);
    await page.close();
  });
});
