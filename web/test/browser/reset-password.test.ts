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

  it("shows a used link as used, with the way to a new one", async () => {
    const { page, problems } = await world.session.open("/reset-password?token=reset-used", signedOutReplies);
    await expect.poll(() => page.getByRole("heading", { name: "This link has already been used" }).isVisible()).toBe(true);
    expect(await page.getByRole("link", { name: "Request a new link" }).getAttribute("href")).toBe("/forgot-password");
    expect(await page.getByLabel("New password", { exact: true }).count()).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });
});
