// The social screens in the real host with two users at once: the listener hosts a jam that
// Ben joins by its code, switches a permission, removes him and ends it; a blend the listener
// creates is joined from its invite in Ben's client; the friends screen follows Ada's playing as
// her reports arrive over the realtime link; and a profile follows and unfollows.
import assert from "node:assert/strict";
import { it } from "node:test";
import {
  accounts,
  clickIn,
  describeWithClients,
  fillIn,
  goTo,
  inPage,
  messageShown,
  reloadPage,
  serviceCall,
  serviceToken,
  signedInShell,
  signIn,
  untilInPage,
  type Account,
  type TarvelloClient,
} from "./harness/index.ts";

const shots = process.env.TARVELLO_SHOTS;

const bodyHas = (client: TarvelloClient, text: string) =>
  untilInPage<boolean>(client, `document.body.innerText.includes(${JSON.stringify(text)})`, `"${text}" on the screen`);

const jamBanner = `document.querySelector('a[href="/jam"][aria-label]')?.getAttribute("aria-label") ?? null`;

/** The toasts shown since `window.__toasts` was set up, in order. */
const watchToasts = `
  window.__toasts = [];
  new MutationObserver(() => {
    for (const region of document.querySelectorAll('[role="status"], [role="alert"]')) {
      const text = region.textContent.trim();
      if (text && !region.__seen?.has(text)) {
        region.__seen = region.__seen ?? new Set();
        region.__seen.add(text);
        window.__toasts.push(text);
      }
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  return null;`;

describeWithClients("social screens between two users in the host", [{ launch: { keyring: true } }, { launch: { keyring: true } }], (suite) => {
  /** The listener signed in on the first client and Ben on the second, as the first case leaves them. */
  const bothSignedIn = () =>
    Promise.all(
      ([accounts.listener, accounts.ben] as Account[]).map(async (account, i) => {
        if (!(await inPage<boolean>(suite.clients[i], `return ${signedInShell};`))) await signIn(suite.clients[i], account);
      }),
    );

  it("runs a jam that a second user joins by code, with permissions, removal and the end", async () => {
    const [host, guest] = suite.clients;
    await serviceCall(null, "POST", "/__test/reset");
    await Promise.all([signIn(host, accounts.listener), signIn(guest, accounts.ben)]);

    await goTo(host, "/jam");
    await clickIn(host, "button", "Start a Jam");
    await bodyHas(host, "You are the Host of this room.");
    const code = await untilInPage<string>(host, `[...document.querySelectorAll("dt")].find((e) => e.textContent === "Join code")?.nextElementSibling?.textContent.trim()`, "the join code");
    assert.match(code, /^[A-Z0-9]{6,12}$/);
    assert.equal(await untilInPage(host, jamBanner, "the host's jam banner"), "Test Listener's Jam");

    // "Copy link" answers with exactly one message, whichever way the copy went.
    await inPage(host, watchToasts);
    await clickIn(host, "button", "Copy link");
    // Only the copy's messages count: the start's own "Jam started" may still come in, late on a
    // loaded machine.
    const copyMessages = JSON.stringify(["Link copied to clipboard", "Could not copy the link"]);
    const copied = await untilInPage<string[]>(
      host,
      `(() => { const said = window.__toasts.filter((text) => ${copyMessages}.some((m) => text.includes(m))); return said.length > 0 && said; })()`,
      "the copy's message",
    );
    assert.equal(copied.length, 1, `one message per copy: ${JSON.stringify(copied)}`);

    // Ben leaves the jam he is in, then joins by the code, typed in lower case with a space.
    await goTo(guest, "/jam");
    await bodyHas(guest, "You are the Guest of this room.");
    await clickIn(guest, "button", "Leave Jam");
    await messageShown(guest, "You left the Jam");
    await bodyHas(guest, "Join with a code");
    await fillIn(guest, 'input[name="joinCode"]', `${code.slice(0, 3).toLowerCase()} ${code.slice(3)}`);
    await clickIn(guest, 'form button[type="submit"]', "Join");
    await bodyHas(guest, "You are the Guest of this room.");
    assert.equal(await untilInPage(guest, jamBanner, "the guest's jam banner"), "Test Listener's Jam");

    // The host lets guests control playback; the switch holds the service's answer, and the
    // screen, loaded again after the change, lists Ben.
    const control = '[role="switch"][aria-label="Allow guests to control playback"]';
    const before = await untilInPage<string | null>(host, `document.querySelector(${JSON.stringify(control)})?.getAttribute("aria-checked")`, "the playback switch");
    await clickIn(host, control);
    await untilInPage(host, `document.querySelector(${JSON.stringify(control)})?.getAttribute("aria-checked") === ${JSON.stringify(before === "true" ? "false" : "true")}`, "the switch to turn");
    await untilInPage(host, `!!document.querySelector('button[aria-label="Remove Ben Friend from the Jam"]')`, "Ben among the host's members");
    if (shots) await host.screenshot(`${shots}/jam-host.png`);

    // Removing Ben ends his part: the service drops him, his client's link to the session
    // loses its connection, and his next load of the page shows no jam.
    await clickIn(host, 'button[aria-label="Remove Ben Friend from the Jam"]');
    await messageShown(host, "Ben Friend was removed from the Jam");
    const benToken = await serviceToken(accounts.ben);
    assert.equal((await serviceCall<{ jam: unknown }>(benToken, "GET", "/api/v1/jam/active")).jam, null);
    await untilInPage(guest, `window.__tarvelloPlayer.getState().jam?.connected === false`, "the guest's session link to drop");
    await reloadPage(guest);
    await untilInPage(guest, `!!document.querySelector('footer[aria-label="Playback controls"]') && (${jamBanner}) === null`, "the guest's page without the banner");

    await clickIn(host, "button", "End Jam");
    await messageShown(host, "Jam ended");
    await untilInPage(host, `(${jamBanner}) === null`, "the host's banner to go");
    await bodyHas(host, "Start a Jam");
  });

  it("creates a blend whose invite another user joins", async () => {
    await bothSignedIn();
    const [host, guest] = suite.clients;
    await goTo(host, "/blend");
    await clickIn(host, "button", "Create a Blend");
    const inviteUrl = await untilInPage<string>(host, `[...document.querySelectorAll("input[readonly], input")].map((e) => e.value).find((v) => v.includes("invite="))`, "the invite link");
    const inviteCode = new URL(inviteUrl).searchParams.get("invite");
    assert.ok(inviteCode, inviteUrl);
    if (shots) await host.screenshot(`${shots}/blend-create.png`);

    await goTo(guest, `/blend/${encodeURIComponent(inviteCode)}`);
    await bodyHas(guest, "Test Listener");
    if (shots) await guest.screenshot(`${shots}/blend-invite.png`);
    await clickIn(guest, "button", "Join Blend");
    await messageShown(guest, "You joined the Blend");

    // The host's blend now has both members.
    await reloadPage(host);
    await untilInPage(host, `[...document.querySelectorAll('[aria-label="Your Blends"] li')].some((e) => e.innerText.includes("Test Listener, Ben Friend"))`, "the blend with both members on the host's screen");
    if (shots) await host.screenshot(`${shots}/blend-joined.png`);
  });

  it("shows Ada playing on the friends screen as her reports arrive, and follows and unfollows her profile", async () => {
    await bothSignedIn();
    const [listener] = suite.clients;
    const adaToken = await serviceToken(accounts.ada);
    const listenerToken = await serviceToken(accounts.listener);
    await goTo(listener, "/friends");
    await untilInPage(listener, `!!document.querySelector('article[aria-label="Ada Friend"]')`, "Ada's card");

    // Ada starts another song: the realtime notice makes the screen load it, and its bar moves.
    await serviceCall(adaToken, "POST", "/api/v1/me/now-playing", { trackId: "trk-07", positionMs: 0, durationMs: 12000, isPlaying: true, deviceId: null, contextType: "album", contextId: null });
    const friends = await serviceCall<{ friends: { displayName: string; track: { title: string } | null }[] }>(listenerToken, "GET", "/api/v1/friends/listening");
    const title = friends.friends.find((f) => f.displayName === "Ada Friend")?.track?.title;
    assert.ok(title);
    await untilInPage(listener, `document.querySelector('article[aria-label="Ada Friend"]')?.innerText.includes(${JSON.stringify(title)})`, "Ada's new song on her card");
    const bar = `Number(document.querySelector('[role="progressbar"][aria-label="Ada Friend\\'s position"]')?.getAttribute("aria-valuenow") ?? -1)`;
    const first = await untilInPage<number>(listener, `(${bar}) >= 0 && (${bar}) + 1`, "Ada's position") - 1;
    await untilInPage(listener, `(${bar}) > ${first}`, "Ada's position to move");
    if (shots) await listener.screenshot(`${shots}/friends.png`);

    await goTo(listener, "/user/ada_friend");
    await clickIn(listener, 'button[aria-label="Unfollow Ada Friend"]');
    // The button takes the new state at once and is disabled until the service has answered.
    await untilInPage(listener, `!!document.querySelector('button[aria-label="Follow Ada Friend"]:not(:disabled)')`, "the follow button, answered");
    const followsAda = async () => (await serviceCall<{ isFollowing: boolean }>(listenerToken, "GET", "/api/v1/profiles/ada_friend")).isFollowing;
    assert.equal(await followsAda(), false);
    await clickIn(listener, 'button[aria-label="Follow Ada Friend"]');
    await untilInPage(listener, `!!document.querySelector('button[aria-label="Unfollow Ada Friend"]:not(:disabled)')`, "the unfollow button, answered");
    assert.equal(await followsAda(), true);
    if (shots) await listener.screenshot(`${shots}/profile.png`);
  });
});
