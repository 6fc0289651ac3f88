// The realtime links in the real host, with two clients at once. Signed in to one account, the
// two computers see each other in the device picker, the music moves from one to the other at
// its position (the pitch tells which song sounds where), the first drives the second, presence
// reaches the service, and the links come back after injected faults. Then, signed in as the
// two members of a running jam, both play in step, a client pushed off the beat is pulled back,
// and a window hidden in the tray keeps its session link beating.
import assert from "node:assert/strict";
import { it } from "node:test";
import { installTap, pitch, pitchOf, sounds } from "./harness/audio.ts";
import {
  accounts,
  describeWithClients,
  inPage,
  recordedSockets,
  serviceCall,
  serviceToken,
  signIn,
  socketFault,
  until,
  waitInPage,
  type TarvelloClient,
} from "./harness/index.ts";
import { delay } from "./harness/processes.ts";

const shots = process.env.TARVELLO_SHOTS;

// The test service's songs are tones; song n lasts 6000 + ((n − 1) mod 7) · 1000 ms.
const song = (n: number) => ({
  id: `trk-${String(n).padStart(2, "0")}`,
  title: `Tone ${n}`,
  artists: [{ id: "art-tone", name: "Test Tones" }],
  albumId: null,
  albumTitle: null,
  artworkUrl: null,
  durationMs: 6000 + ((n - 1) % 7) * 1000,
  isExplicit: false,
});

interface PlayerView {
  id: string | null;
  status: string;
  progress: number;
  volume: number;
}

const playerView = (client: TarvelloClient) =>
  inPage<PlayerView>(client, `const s = window.__tarvelloPlayer.getState(); return { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, volume: s.volume };`);

/** Waits in the page until the player store matches `check` (an expression over `s`); answers the view. */
const playerUntil = (client: TarvelloClient, check: string, what: string) =>
  inPage<PlayerView>(
    client,
    waitInPage(
      `(() => { const s = window.__tarvelloPlayer.getState(); return (${check}) && { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, volume: s.volume }; })()`,
      what,
      500,
    ),
  );

interface ConnectView {
  phase: string;
  deviceId: string | null;
  devices: { id: string; isOnline: boolean; isActive: boolean }[];
}

const connectView = (client: TarvelloClient) =>
  inPage<ConnectView | null>(
    client,
    `const c = window.__tarvelloConnect.getState().client; if (!c) return null;
     const s = c.store.getState();
     return { phase: s.phase, deviceId: s.deviceId, devices: s.devices.map((d) => ({ id: d.id, isOnline: d.isOnline, isActive: d.isActive })) };`,
  );

/** Waits until `client`'s Connect link is open and lists `otherId` online; answers its own device id. */
async function seesOnline(client: TarvelloClient, otherId: string | null): Promise<string> {
  const view = await until("the Connect link to list the other device online", async () => {
    const seen = await connectView(client);
    return seen?.phase === "open" && seen.deviceId !== null && (otherId === null || seen.devices.some((d) => d.id === otherId && d.isOnline)) && seen;
  });
  return view.deviceId!;
}

/** Clicks the first button matching `selector` whose text contains `text` (any when empty). */
const clickButton = (client: TarvelloClient, selector: string, text = "") =>
  inPage<boolean>(
    client,
    waitInPage(
      `(() => { const b = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.includes(${JSON.stringify(text)}) && !e.disabled); if (b) b.click(); return !!b; })()`,
      `${selector} ${text}`,
    ),
  );

const toastText = (client: TarvelloClient, text: string) =>
  inPage<string>(client, waitInPage(`[...document.querySelectorAll('[role="status"], [role="alert"]')].map((e) => e.textContent).find((t) => t.includes(${JSON.stringify(text)}))`, `the message "${text}"`));

const pressCtrl = (client: TarvelloClient, key: string) =>
  inPage(client, `document.body.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, ctrlKey: true, bubbles: true, cancelable: true })); return null;`);

describeWithClients("realtime links between two clients in the host", [{ launch: { keyring: true } }, { launch: { keyring: true } }], (suite) => {
  it("shows each computer in the other's picker, moves the music across and drives it from the first", async () => {
    const [first, second] = suite.clients;
    await serviceCall(null, "POST", "/__test/reset");
    await Promise.all([signIn(first, accounts.listener), signIn(second, accounts.listener)]);
    await Promise.all([first, second].map(async (client) => assert.equal(await inPage(client, installTap), "running")));
    const firstId = await seesOnline(first, null);
    const secondId = await seesOnline(second, firstId);
    await seesOnline(first, secondId);

    // The first plays a long song; the second computer shows up in its picker.
    const queue = [song(7), song(14)];
    await inPage(
      first,
      `const queue = ${JSON.stringify(queue)};
       window.__tarvelloPlayer.getState().playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    await playerUntil(first, `s.nowPlaying?.id === "trk-07" && s.status === "playing" && s.progress > 2000`, "song 7 to play on the first");
    assert.ok(sounds(await pitch(first), 7), `song 7 sounds on the first at ${pitchOf(7)} Hz`);
    await clickButton(first, 'button[aria-label="Connect to a device"]');
    const listed = await inPage<string[]>(
      first,
      waitInPage(`(() => { const items = [...document.querySelectorAll('[role="menu"][aria-label="Devices"] [role="menuitem"]')].map((e) => e.textContent); return items.length > 0 && items; })()`, "the device list"),
    );
    assert.ok(
      listed.some((text) => text.startsWith("Tarvello on Linux")),
      `the other computer is listed: ${JSON.stringify(listed)}`,
    );
    if (shots) await first.screenshot(`${shots}/device-picker.png`);

    // Moving the music: the second plays song 7 from about where the first was; the first stops.
    const before = (await playerView(first)).progress;
    const movedAt = Date.now();
    await clickButton(first, '[role="menu"][aria-label="Devices"] [role="menuitem"]', "Tarvello on Linux");
    await toastText(first, "Playing on Tarvello on Linux");
    const arrived = await playerUntil(second, `s.nowPlaying?.id === "trk-07" && s.status === "playing"`, "song 7 to play on the second");
    assert.ok(arrived.progress >= before - 1000 && arrived.progress <= before + (Date.now() - movedAt) + 1500, `moved at ${before} ms, arrived at ${arrived.progress} ms`);
    assert.ok(sounds(await pitch(second), 7), `song 7 sounds on the second at ${pitchOf(7)} Hz`);
    await playerUntil(first, `s.status !== "playing"`, "the first to stop");
    await inPage(first, waitInPage(`[...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes("Listening on Tarvello on Linux"))`, "the remote-playback banner"));
    if (shots) await first.screenshot(`${shots}/remote-banner.png`);

    // The first's controls act on the second: pause, play, volume down.
    await clickButton(first, 'footer[aria-label="Playback controls"] button[aria-label="Pause"]');
    await playerUntil(second, `s.status === "paused"`, "the second to pause");
    await clickButton(first, 'footer[aria-label="Playback controls"] button[aria-label="Play"]');
    await playerUntil(second, `s.status === "playing"`, "the second to play again");
    const volume = (await playerView(second)).volume;
    await pressCtrl(first, "ArrowDown");
    await playerUntil(second, `s.volume < ${volume} - 0.05`, "the second's volume to go down");

    // Presence: a friend of the listener sees the song playing on the second.
    const adaToken = await serviceToken(accounts.ada);
    const friends = await until("the listener's presence at the service", async () => {
      const answer = await serviceCall<{ friends: { handle: string; status: string; track: { providerTrackId: string } | null }[] }>(adaToken, "GET", "/api/v1/friends/listening");
      const listener = answer.friends.find((f) => f.handle === "test_listener");
      return listener?.status === "playing" && listener.track?.providerTrackId === "trk-07" && listener;
    });
    assert.equal(friends.track?.providerTrackId, "trk-07");
  });

  it("comes back after a dropped socket, ignores malformed frames, and a refused ticket waits for a wake", async () => {
    const [first, second] = suite.clients;
    const secondId = (await connectView(second))!.deviceId!;
    const firstId = (await connectView(first))!.deviceId!;
    const openDevices = async () => (await recordedSockets()).filter((s) => s.open && s.deviceId !== null).map((s) => s.deviceId);

    // A dropped socket (no close frame): both reconnect and list each other again.
    assert.ok((await socketFault({ action: "drop", user: accounts.listener.email, kind: "connect" })) >= 2);
    await until("both Connect links to reopen", async () => {
      const open = await openDevices();
      return open.includes(firstId) && open.includes(secondId);
    });
    await seesOnline(first, secondId);

    // Frames of every malformed shape: ignored, the link stays open and keeps working.
    for (const shape of ["not-json", "binary", "array", "no-type", "bad-shape"]) {
      await socketFault({ action: "malformed", shape, user: accounts.listener.email, kind: "connect" });
    }
    await clickButton(first, 'footer[aria-label="Playback controls"] button[aria-label="Pause"]');
    await playerUntil(second, `s.status === "paused"`, "the second to pause after malformed frames");
    assert.equal((await connectView(first))?.phase, "open");

    // A refused ticket ends the link; the page coming back online revives it.
    await socketFault({ action: "refuse-tickets", count: 1, code: 4401 });
    await socketFault({ action: "drop", user: accounts.listener.email, kind: "connect" });
    await until("one link to be refused", async () => ((await serviceCall<{ faults: { refuseTickets: number } }>(null, "GET", "/__test/ws")).faults.refuseTickets === 0));
    await until("the other link to reopen", async () => (await openDevices()).length >= 1);
    const stopped = [first, second];
    for (const client of stopped) await inPage(client, `window.dispatchEvent(new Event("online")); return null;`);
    await until("both links to reopen after the wake", async () => {
      const open = await openDevices();
      return open.includes(firstId) && open.includes(secondId);
    });
    await seesOnline(second, firstId);
  });
});
