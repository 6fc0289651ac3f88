// The playlist screen's health check against the test service: the songs a clean-up removes are
// listed before it runs, and the clean-up removes exactly those.
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();
// The test listener's "Focus" playlist.
const playlist = "00000010-0000-4000-8000-000000000001";
const shot = (name: string) => path.join(tmpdir(), `tarvello-playlist-${name}-${process.pid}.png`);

afterEach(async () => {
  await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
});

describe("the playlist's health check", () => {
  it("lists the extra copy and the song gone from the catalogue, then cleans up exactly those", async () => {
    const replies = await signedInReplies(world.service.url);
    const token = (replies.auth_access_token as { value: string }).value;
    const api = (route: string, init: RequestInit = {}) =>
      fetch(`${world.service.url}/api/v1${route}`, { ...init, headers: { authorization: `Bearer ${token}`, "content-type": "application/json" } });
    const detail = (await (await api(`/playlists/${playlist}`)).json()) as { detail: { name: string; entries: { track: { id: string; title: string } }[] } };
    const first = detail.detail.entries[0]!.track;
    const add = (providerTrackId: string, title: string) =>
      api(`/playlists/${playlist}/tracks`, { method: "POST", body: JSON.stringify({ track: { providerTrackId, title, artistNames: "Someone", durationMs: 1000, artworkUrl: null } }) });
    expect((await add(first.id, first.title)).ok).toBe(true);
    expect((await add("gone-from-catalogue", "Vanished Tune")).ok).toBe(true);

    const { page, problems } = await world.session.open(`/playlist/${playlist}`, replies);
    const name = detail.detail.name;
    await page.getByRole("button", { name: `More options for ${name}` }).click();
    await page.getByRole("menuitem", { name: "Health, versions & activity" }).click();
    const dialog = page.getByRole("dialog", { name: "Playlist insights" });
    // What the service found, which the dialog must list in full before anything is removed.
    const health = (await (await api(`/playlists/${playlist}/health`)).json()) as { duplicates: { tracks: { title: string }[] }[]; unavailable: { title: string }[] };
    const kept = health.duplicates.flatMap((group) => group.tracks.map((track, index) => `${track.title}${index === 0 ? "kept" : "extra"}`));
    const removed = health.duplicates.reduce((sum, group) => sum + group.tracks.length - 1, 0) + health.unavailable.length;
    expect(kept).toEqual(expect.arrayContaining([`${first.title}kept`, `${first.title}extra`]));
    expect(health.unavailable.map((track) => track.title)).toContain("Vanished Tune");
    const rows = (region: string) => dialog.getByRole("region", { name: region }).getByRole("listitem").allTextContents();
    await expect.poll(async () => (await rows("Same song more than once")).length).toBe(kept.length);
    expect((await rows("Same song more than once")).map((row) => row.match(/(kept|extra)$/)?.[1])).toEqual(kept.map((text) => text.match(/(kept|extra)$/)?.[1]));
    expect((await rows("No longer available")).map((row) => health.unavailable.some((track) => row.startsWith(track.title)))).toEqual(health.unavailable.map(() => true));
    await expect.poll(() => dialog.getByRole("img", { name: /^Health \d+ of 100$/ }).isVisible()).toBe(true);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: shot("health") });

    await dialog.getByRole("button", { name: `Clean up ${removed} tracks` }).click();
    await expect.poll(() => page.getByText(`Removed ${removed} tracks. A version was saved first.`).isVisible()).toBe(true);
    await expect.poll(() => dialog.getByText("No duplicates or dead tracks.").isVisible()).toBe(true);
    const after = (await (await api(`/playlists/${playlist}`)).json()) as { detail: { entries: unknown[] } };
    expect(after.detail.entries).toHaveLength(detail.detail.entries.length + 2 - removed);
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    { motion: "no-preference" as const, transition: "transform, width 0.4s" },
    { motion: "reduce" as const, transition: "none" },
  ])("the tab highlight moves to the chosen tab (reduced motion: $motion)", async ({ motion, transition }) => {
    const replies = await signedInReplies(world.service.url);
    const { page, problems } = await world.session.open(`/playlist/${playlist}`, replies, (opening) => opening.emulateMedia({ reducedMotion: motion }));
    await page.getByRole("button", { name: /^More options for / }).click();
    await page.getByRole("menuitem", { name: "Health, versions & activity" }).click();
    const dialog = page.getByRole("dialog", { name: "Playlist insights" });
    const highlight = dialog.locator("[data-tab-highlight]");
    const under = async (tab: string) => {
      const [mark, button] = await Promise.all([highlight.boundingBox(), dialog.getByRole("button", { name: tab, exact: true }).boundingBox()]);
      return mark !== null && button !== null && Math.abs(mark.x - button.x) < 1 && Math.abs(mark.width - button.width) < 1;
    };
    await expect.poll(() => under("Health")).toBe(true);
    await dialog.getByRole("button", { name: "Activity", exact: true }).click();
    await expect.poll(() => under("Activity")).toBe(true);
    // It slides, or with reduced motion jumps.
    const shown = await highlight.evaluate((element) => {
      const style = getComputedStyle(element);
      return style.transitionProperty === "none" ? "none" : `${style.transitionProperty} ${style.transitionDuration}`;
    });
    expect(shown).toBe(transition);
    await page.screenshot({ path: shot(`tabs-${motion}`) });
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the owner's Edit details against a refusing service", () => {
  const faults = (rules: object[]) => fetch(`${world.service.url}/__test/faults`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(rules) });

  it.each([
    { refusal: "a 500", rule: { mode: "server-error" }, message: "Failed to save changes. Please try again." },
    { refusal: "a 429", rule: { mode: "retry-after", arg: 5 }, message: "Too many changes at once. Try again in 5 s." },
  ])("keeps what was typed when the save is refused with $refusal", async ({ rule, message }) => {
    const replies = await signedInReplies(world.service.url);
    const { page, problems } = await world.session.open(`/playlist/${playlist}`, replies);
    const title = page.getByRole("heading", { level: 1 }).getByRole("button");
    await title.click();
    const held = (await title.getAttribute("title"))!;
    const dialog = page.getByRole("dialog", { name: "Edit details" });
    await dialog.getByRole("textbox", { name: "Name" }).fill("Typed name");
    await dialog.getByRole("textbox", { name: "Description" }).fill("Typed words");
    await faults([{ ...rule, path: `/api/v1/playlists/${playlist}`, method: "PATCH", times: 1 }]);
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => title.getAttribute("title")).toBe(held);
    // The dialog is back with the text as typed, to save again or dismiss, and says why.
    await expect.poll(() => dialog.getByRole("alert").filter({ hasText: message }).isVisible()).toBe(true);
    await expect.poll(() => dialog.getByRole("textbox", { name: "Name" }).inputValue()).toBe("Typed name");
    expect(await dialog.getByRole("textbox", { name: "Description" }).inputValue()).toBe("Typed words");
    await page.screenshot({ path: shot("details-refused"), animations: "disabled" });
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => title.getAttribute("title")).toBe("Typed name");
    await expect.poll(() => dialog.count()).toBe(0);
    expect(problems.filter((problem) => !/\b(500|429)\b/.test(problem))).toEqual([]);
    await page.close();
  });

  it("leaves a playlist deleted elsewhere when its save is answered 404", async () => {
    const replies = await signedInReplies(world.service.url);
    const { page } = await world.session.open(`/playlist/${playlist}`, replies);
    const title = page.getByRole("heading", { level: 1 }).getByRole("button");
    await title.click();
    const dialog = page.getByRole("dialog", { name: "Edit details" });
    await dialog.getByRole("textbox", { name: "Name" }).fill("Typed name");
    const token = (replies.auth_access_token as { value: string }).value;
    const deleted = await fetch(`${world.service.url}/api/v1/playlists/${playlist}`, { method: "DELETE", headers: { authorization: `Bearer ${token}` } });
    expect(deleted.ok).toBe(true);
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => page.getByRole("link", { name: "Go to Home" }).isVisible()).toBe(true);
    expect(await page.getByText("This playlist is no longer available.").count()).toBeGreaterThan(0);
    expect(await page.getByText(/Please try again/).count()).toBe(0);
    expect(await page.getByRole("heading", { level: 1 }).count()).toBe(0);
    await page.close();
  });
});
