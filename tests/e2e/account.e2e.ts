// Onboarding and the account screen in the real client: a new account is taken through the
// three onboarding steps to the home screen and stays there after a restart; then the test
// listener edits every account tab, and each change is checked at the test service and, after
// a reload and a restart of the client, on this computer.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { it } from "node:test";
import { accounts, click, describeWithClient, drag, imageStats, openPage, pollPage, press, reloadPage, signIn, type } from "./harness/index.ts";
import { toneSong } from "./harness/audio.ts";
import { delay } from "./harness/processes.ts";

const newcomer = { email: "newcomer@tarvello.test", password: "Newcomer-Pass-2024" };
const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const ada = "00000000-0000-4000-8000-000000000003";
const shots = process.env.TARVELLO_SHOTS ?? path.resolve(import.meta.dirname, "../../build/e2e-screenshots");

describeWithClient("onboarding and the account screen", { launch: { keyring: true } }, (suite) => {
  const waitFor = (what: string, script: string, ms?: number) => pollPage(suite.client, what, script, ms);
  const evaluate = <T>(script: string) => suite.client.evalInPage(script) as Promise<T>;

  const buttonNamed = (name: string) =>
    `[...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === ${JSON.stringify(name)} && !b.disabled)`;
  async function pressButton(name: string) {
    await waitFor(`no enabled "${name}" button`, `return Boolean(${buttonNamed(name)})`);
    await evaluate(`${buttonNamed(name)}.click(); return null;`);
  }
  /** Clicks the button with the pointer, as a user does. */
  async function clickButton(name: string) {
    await waitFor(`no enabled "${name}" button`, `return Boolean(${buttonNamed(name)})`);
    await evaluate(`document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target"); ${buttonNamed(name)}.setAttribute("data-e2e-target", ""); return null;`);
    await click(suite.client, "[data-e2e-target]");
  }
  const heading = () => evaluate<string | null>(`return document.querySelector("h1")?.textContent ?? null`);
  const atHome = `return location.pathname === "/home" && /^Good (morning|afternoon|evening|night)$/.test(document.querySelector("h1")?.textContent ?? "")`;

  async function signInThroughTheForm(account: { email: string; password: string }) {
    await waitFor("no sign-in form", `return document.querySelector('input[name="email"]') !== null`);
    await evaluate(`
      const form = document.querySelector('input[name="email"]').form;
      form.querySelector('input[name="email"]').value = ${JSON.stringify(account.email)};
      form.querySelector('input[name="password"]').value = ${JSON.stringify(account.password)};
      form.requestSubmit();
      return null;`);
  }

  /** What the test service answers the signed-in account for `address`. */
  async function service<T>(address: string, init: RequestInit = {}): Promise<T> {
    const token = await evaluate<string>(`return await window.__TARVELLO_IPC__.invoke("auth_access_token", {})`);
    const response = await fetch(`${suite.environment.service.url}${address}`, {
      ...init,
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    });
    assert.ok(response.ok, `${address} answered ${response.status}`);
    return (await response.json()) as T;
  }

  async function screenshot(name: string) {
    // framer-motion runs its fades as web animations; a panel mid-fade says nothing.
    await waitFor("the screen kept animating", `return document.getAnimations().every((a) => a.playState !== "running")`);
    await mkdir(shots, { recursive: true });
    const file = path.join(shots, `${name}.png`);
    await suite.client.screenshot(file);
    assert.ok((await imageStats(file)).luminanceVariance > 5, `${name} looks blank`);
  }

  /** Signs the listener in, unless the cases before left the listener signed in. */
  async function asTheListener() {
    const me = await service<{ user: { email: string } }>("/api/v1/me").catch(() => null);
    if (me?.user.email !== listener.email) await signIn(suite.client, accounts.listener);
  }

  /** Opens a tab of the account screen, going to the screen unless the case before left it open. */
  async function openTab(label: string) {
    if ((await evaluate<string>(`return location.pathname`)) !== "/account") await openPage(suite.client, "/account");
    await pressButton(label);
    await waitFor(`the ${label} tab did not open`, `return document.querySelector('[role="tab"][aria-selected="true"]')?.textContent === ${JSON.stringify(label)}`);
  }

  /** Sets a controlled field's value the way typing does, so React sees the change. */
  const setField = (selector: string, value: string | number) => setElementValue(`document.querySelector(${JSON.stringify(selector)})`, value);
  const setElementValue = (element: string, value: string | number) =>
    evaluate(`
      const field = ${element};
      const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, ${JSON.stringify(String(value))});
      field.dispatchEvent(new Event("input", { bubbles: true }));
      return null;`);

  const rootAppearance = () =>
    evaluate<{ theme: string | null; accent: string; stored: { value?: { mode?: string; accent?: string } } | null }>(`
      const root = document.documentElement;
      return {
        theme: root.getAttribute("data-theme"),
        accent: root.style.getPropertyValue("--tar-accent").trim(),
        stored: JSON.parse(localStorage.getItem("tarvello:appearance") ?? "null"),
      };`);
  /** The range input whose label reads `label`. */
  const slider = (label: string) => `[...document.querySelectorAll('input[type="range"]')].find((input) => input.labels[0]?.textContent === ${JSON.stringify(label)})`;
  // The accent the page shows for violet in the light theme (darkened there for contrast).
  let violetShown = "";

  it("onboards a new account from the sign-in screen to home, and keeps it home after a restart", async () => {
    await signInThroughTheForm(newcomer);
    await waitFor("the new account did not land on the onboarding screen", `return location.pathname === "/onboarding" && document.querySelector("form button[aria-pressed]") !== null`);
    assert.equal(await heading(), "What moves you, New?");

    // The window has no title bar here either: the strip along the top moves it.
    const before = await suite.client.windowState();
    await drag(suite.client, "[data-drag-region]", 120, 60);
    let after = await suite.client.windowState();
    for (const deadline = Date.now() + 10_000; after.x === before.x && after.y === before.y && Date.now() < deadline; await delay(100)) {
      after = await suite.client.windowState();
    }
    assert.notDeepEqual([after.x, after.y], [before.x, before.y], "the window moved");
    await screenshot("onboarding-genres");

    const chips = `[...document.querySelectorAll("form button[aria-pressed]")]`;
    const counter = () => evaluate<string>(`return document.querySelector("footer p[aria-live]").textContent`);
    // Three genres, one language, then three artists from the popular ones.
    for (const [step, picks] of [
      [0, 3],
      [1, 1],
      [2, 3],
    ] as const) {
      await waitFor(`step ${step + 1} was not shown`, `return document.querySelector("form header p")?.textContent === "Step ${step + 1} of 3"`);
      // One click per turn of the page, as a hand gives them.
      await evaluate(`for (const chip of ${chips}.slice(0, ${picks})) { chip.click(); await new Promise((turn) => setTimeout(turn, 0)); } return null;`);
      await waitFor(`step ${step + 1} did not count its choices`, `return ${chips}.filter((c) => c.getAttribute("aria-pressed") === "true").length === ${picks}`);
      assert.equal(await counter(), step === 1 ? "1 of 1 selected" : "3 of 3 selected");
      if (step < 2) await pressButton("Continue");
    }
    await screenshot("onboarding-artists");
    await pressButton("Start listening");
    await waitFor("the onboarded account did not reach the home screen", atHome);

    const me = await service<{ onboardedAt: string | null }>("/api/v1/me");
    assert.ok(me.onboardedAt !== null, "the service holds the account as onboarded");
    const taste = await service<{ genres: string[]; artists: string[] }>("/api/v1/account/taste");
    assert.equal(taste.genres.length, 3);
    assert.equal(taste.artists.length, 3);

    await suite.client.relaunch();
    await waitFor("the onboarded account did not start at home after a restart", atHome);
  });

  it("signs the new account out and the listener in", async () => {
    // Someone to sign out when the first case did not get the new account home: the listener.
    if (!(await evaluate<boolean>(atHome))) await signIn(suite.client, accounts.listener);
    await pressButton("Account menu");
    await evaluate(`[...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Log out").click(); return null;`);
    await signInThroughTheForm(listener);
    await waitFor("the listener did not reach the home screen", atHome);
  });

  it("keeps each account's things its own along the account menu's Log out and the sign-in form, and hands them back", async () => {
    await asTheListener();
    // The listener's recent searches and a sort, as their stores keep them, read as the page loads.
    await evaluate(`
      localStorage.setItem("tarvello-search-history", JSON.stringify({ state: { recent: ["Harbor secret"] }, version: 0 }));
      localStorage.setItem("liked-sort", JSON.stringify("title"));
      return null;`);
    await reloadPage(suite.client);
    await waitFor("the listener's shell did not come back", `return !!window.__tarvelloPlayer && document.querySelector('button[aria-label="Account menu"]') !== null`);
    const queue = [toneSong(1), toneSong(2), toneSong(3)];
    await evaluate(`
      const queue = ${JSON.stringify(queue)};
      window.__tarvelloPlayer.getState().playTrack(queue[1], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
      window.__tarvelloPlayer.getState().pause();
      window.__tarvelloPlayer.setState({ progress: 3000 });
      return null;`);
    const kept = ["tarvello:queue", "tarvello:queueIndex", "tarvello-search-history", "liked-sort"];
    const records = `return Object.fromEntries(${JSON.stringify(kept)}.map((key) => [key, localStorage.getItem(key)]))`;
    const player = `const s = window.__tarvelloPlayer?.getState(); return s ? { queue: s.queue.map((item) => item.track.id), index: s.queueIndex, playing: s.nowPlaying?.id ?? null } : null`;
    // Nothing of the listener in the page: its player, the records under their own keys, its cached answers.
    const traces = `
      const s = window.__tarvelloPlayer.getState();
      const cached = JSON.stringify(window.__tarvelloQueryClient.getQueryCache().getAll().map((query) => query.state.data) ?? []);
      return {
        player: s.queue.length + (s.nowPlaying ? 1 : 0),
        records: ${JSON.stringify(kept)}.filter((key) => localStorage.getItem(key) !== null),
        cachedListener: cached.includes("listener@tarvello.test"),
      };`;
    // The Log out starts the page again on the sign-in screen; the form is filled in that page.
    const logOut = async () => {
      await evaluate(`window.__beforeLogOut = true; return null;`);
      await pressButton("Account menu");
      await evaluate(`[...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Log out").click(); return null;`);
      await waitFor("the Log out did not start the page again on the sign-in screen", `return !window.__beforeLogOut && location.pathname === "/login" && document.querySelector('input[name="email"]') !== null`);
    };
    const signedInAs = (email: string) =>
      waitFor(`${email} did not reach the signed-in shell`, `return !!window.__tarvelloPlayer && document.querySelector('button[aria-label="Account menu"]') !== null && window.__tarvelloQueryClient.getQueryData(["account", "me"])?.user?.email === ${JSON.stringify(email)}`);

    await logOut();
    await signInThroughTheForm(accounts.ada);
    await signedInAs(accounts.ada.email);
    assert.deepEqual(await evaluate(traces), { player: 0, records: [], cachedListener: false });
    // The page's own reloads (and a save as the page is hidden) bring none of it back either.
    await evaluate(`window.dispatchEvent(new Event("pagehide")); return null;`);
    assert.deepEqual(await evaluate(traces), { player: 0, records: [], cachedListener: false });

    await logOut();
    await signInThroughTheForm(listener);
    await signedInAs(listener.email);
    await waitFor("the listener's queue did not come back", `return (window.__tarvelloPlayer.getState().queue.length ?? 0) === 3`);
    assert.deepEqual(await evaluate(player), { queue: ["trk-01", "trk-02", "trk-03"], index: 1, playing: "trk-02" });
    const back = await evaluate<Record<string, string | null>>(records);
    assert.equal(back["tarvello-search-history"], JSON.stringify({ state: { recent: ["Harbor secret"] }, version: 0 }));
    assert.equal(back["liked-sort"], JSON.stringify("title"));
    assert.equal(back["tarvello:queueIndex"], "1");
  });

  it("saves the profile and the username, keeping the bio the screen did not load", async () => {
    await asTheListener();
    await openPage(suite.client, "/account");
    await waitFor("the profile tab did not open", `return document.querySelector('input[name="displayName"]') !== null`);
    await setField('input[name="displayName"]', "Listener Two");
    // The username is typed on the keyboard, as the user would, with an "@" and capitals.
    await click(suite.client, 'input[name="handle"]');
    await press(suite.client, "ctrl+a");
    await type(suite.client, "@Listener_Two");
    await waitFor("the new username was not found free", `return document.querySelector('input[name="handle"]').getAttribute("aria-describedby") && document.getElementById(document.querySelector('input[name="handle"]').getAttribute("aria-describedby")).textContent === "@listener_two is available"`);
    await screenshot("account-profile-dark");
    await pressButton("Save Profile");
    await waitFor("the profile was not saved", `return document.body.textContent.includes("Profile updated!")`);

    const profile = await service<{ handle: string; displayName: string; bio: string | null }>("/api/v1/profiles/listener_two");
    assert.deepEqual(
      { handle: profile.handle, displayName: profile.displayName, bio: profile.bio },
      { handle: "listener_two", displayName: "Listener Two", bio: "Listens to everything twice." },
    );
  });

  it("saves the tastes", async () => {
    await asTheListener();
    await openTab("Taste");
    await waitFor("no genre chips", `return document.querySelectorAll('[role="tabpanel"] button[aria-pressed]').length > 0`);
    const chosen = await evaluate<string[]>(`
      const chips = [...document.querySelectorAll('[role="tabpanel"] button[aria-pressed]')];
      for (const chip of [...chips.filter((c) => c.getAttribute("aria-pressed") === "true"), ...chips.slice(0, 2)]) {
        chip.click();
        await new Promise((turn) => setTimeout(turn, 0));
      }
      return chips.slice(0, 2).map((c) => c.textContent.trim());`);
    // A chosen chip inverts its colours; its words must not let the glass behind them through.
    const chosenInk = await evaluate<string>(`return getComputedStyle(document.querySelector('[role="tabpanel"] button[aria-pressed="true"]')).color`);
    assert.match(chosenInk, /^rgb\(\d+, \d+, \d+\)$/, `a chosen chip's words are drawn in ${chosenInk}`);
    await setField('input[aria-label="Search for artists"]', "ri");
    await evaluate(`document.querySelector('input[aria-label="Search for artists"]').focus(); return null;`);
    await waitFor("no artist results", `return document.querySelector('ul[aria-label="Artist results"] button') !== null`);
    const artist = await evaluate<string>(`const first = document.querySelector('ul[aria-label="Artist results"] button'); first.click(); return first.textContent.trim();`);
    await pressButton("Save Tastes");
    await waitFor("the tastes were not saved", `return document.body.textContent.includes("Saved successfully!")`);
    const taste = await service<{ genres: string[]; artists: string[] }>("/api/v1/account/taste");
    assert.deepEqual(taste.genres, chosen);
    assert.ok(taste.artists.includes(artist), `${artist} is among ${taste.artists.join(", ")}`);
  });

  it("switches to the light theme and the violet accent at once, saves them to the account and keeps them on this computer", async () => {
    await asTheListener();
    await openTab("Personalize");
    // Clicked with the pointer: the page follows each choice before the account has it.
    await clickButton("Light");
    await waitFor("the page did not turn light", `return document.documentElement.getAttribute("data-theme") === "light"`);
    const accent = `document.documentElement.style.getPropertyValue("--tar-accent").trim()`;
    const greenShown = await evaluate<string>(`return ${accent}`);
    await clickButton("Violet");
    violetShown = (await waitFor("the accent did not change", `const shown = ${accent}; return shown !== ${JSON.stringify(greenShown)} && shown`)) as string;
    // Violet: blue strongest, then red, then green.
    const [r, g, b] = violetShown.split(" ").map(Number);
    assert.ok(b > r && r > g, `the accent reads ${violetShown}`);
    await waitFor("the account did not take the appearance", `return document.body.textContent.includes("Saved to your account")`);
    const saved = await service<{ appearance: { value?: { mode?: string; accent?: string } } | null }>("/api/v1/account/personalization");
    assert.deepEqual([saved.appearance?.value?.mode, saved.appearance?.value?.accent], ["light", "violet"]);
    await screenshot("account-personalize-light");
  });

  it("saves the playback settings to the account", async () => {
    await asTheListener();
    await openTab("Playback");
    const toggled = await evaluate<boolean>(`const s = document.querySelector('[role="switch"][aria-label="Autoplay"]'); const was = s.getAttribute("aria-checked") === "true"; s.click(); return !was;`);
    await waitFor("the autoplay switch did not settle", `return document.querySelector('[role="switch"][aria-label="Autoplay"]').getAttribute("aria-checked") === ${JSON.stringify(String(toggled))}`);
    await setElementValue(slider("Crossfade"), 7);
    await waitFor("the crossfade slider did not move", `return ${slider("Crossfade")}.value === "7"`);
    await screenshot("account-playback-light");
    const sent = async () => (await service<{ preferences: { autoplay: boolean; crossfadeSeconds: number } | null }>("/api/v1/me")).preferences;
    for (const deadline = Date.now() + 10_000; (await sent())?.crossfadeSeconds !== 7 && Date.now() < deadline; await delay(100));
    assert.deepEqual(await sent().then((p) => [p?.autoplay, p?.crossfadeSeconds]), [toggled, 7]);
  });

  it("saves a notification choice", async () => {
    await asTheListener();
    await openTab("Notifications");
    await waitFor("no notification switches", `return document.querySelector('#notifications-heading') !== null && document.querySelector('ul [role="switch"]') !== null`);
    const label = await evaluate<string>(`const s = document.querySelector('ul [role="switch"][aria-checked="true"]'); s.click(); return s.getAttribute("aria-label");`);
    await waitFor("the switch did not settle off", `return [...document.querySelectorAll('ul [role="switch"]')].find((s) => s.getAttribute("aria-label") === ${JSON.stringify(label)} && !s.disabled)?.getAttribute("aria-checked") === "false"`);
    await screenshot("account-notifications-light");
    const { preferences } = await service<{ preferences: { type: string; enabled: boolean }[] }>("/api/v1/account/notifications");
    assert.equal(preferences.filter((p) => !p.enabled).length, 1, JSON.stringify(preferences));
  });

  it("unblocks a blocked account", async () => {
    await asTheListener();
    // Blocked elsewhere (the client has no block button of its own yet); the screen is opened afresh.
    await service("/api/v1/social/block", { method: "POST", body: JSON.stringify({ targetUserId: ada }) });
    await openPage(suite.client, "/account?tab=privacy");
    await waitFor("Ada was not listed as blocked", `return document.body.textContent.includes("@ada_friend")`);
    await screenshot("account-privacy-light");
    await pressButton("Unblock");
    await waitFor("the list did not empty", `return document.body.textContent.includes("You haven't blocked anyone.")`);
    assert.deepEqual(await service<{ users: unknown[] }>("/api/v1/social/block"), { users: [] });
  });

  it("keeps every change after a reload and after a restart", async () => {
    for (const again of [() => reloadPage(suite.client), () => suite.client.relaunch()]) {
      await again();
      await openPage(suite.client, "/account?tab=personalize");
      await waitFor("the personalize tab did not open", `return document.querySelector("#appearance-heading") !== null`);
      const shown = await rootAppearance();
      assert.deepEqual([shown.theme, shown.accent, shown.stored?.value?.mode, shown.stored?.value?.accent], ["light", violetShown, "light", "violet"]);
      await openTab("Profile");
      await waitFor("the profile tab did not show the saved name", `return document.querySelector('input[name="displayName"]')?.value === "Listener Two" && document.querySelector('input[name="handle"]').value === "listener_two"`);
      await openTab("Playback");
      await waitFor("the playback tab did not show the saved crossfade", `return ${slider("Crossfade")}?.value === "7"`);
      await openTab("Privacy");
      await waitFor("the privacy tab did not show the empty list", `return document.body.textContent.includes("You haven't blocked anyone.")`);
    }

    await openTab("Profile");
    // The avatar overlaps the banner; a see-through fill lets the dark banner swallow its letter.
    const avatarFill = await evaluate<string>(`return getComputedStyle(document.querySelector('button[aria-label$="profile picture"]')).backgroundColor`);
    assert.match(avatarFill, /^rgb\(\d+, \d+, \d+\)$/, `the avatar is filled with ${avatarFill}`);
    await evaluate(`await window.__TARVELLO_IPC__.invoke("plugin:window|set_size", { size: { width: 940, height: 600 } }); return null;`);
    await waitFor("the window did not take the small size", `return innerWidth === 940`);
    await screenshot("account-profile-light-940");
    await evaluate(`await window.__TARVELLO_IPC__.invoke("plugin:window|maximize"); return null;`);
    await waitFor("the window did not fill the screen", `return innerWidth >= 1900`);
    await screenshot("account-profile-light-1920");
  });
});
