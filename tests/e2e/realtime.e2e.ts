// The realtime links in the real host, with two clients at once. Signed in to one account, the
// two computers see each other in the device picker, the music moves from one to the other at
// its position (the pitch tells which song sounds where), the first drives the second, presence
// reaches the service, and the links come back after injected faults. Then, signed in as the
// two members of a running jam, both play in step, a client pushed off the beat is pulled back,
// a window hidden in the tray keeps its session link beating, and a member whose wall clock
// steps stays in step.
import assert from "node:assert/strict";
import { it } from "node:test";
import { installRecorder, installTap, pitch, pitchOf, sounds, startRecording, stopRecording, toneSong } from "./harness/audio.ts";
import { heardRungs, type HeardRung, type Ladder } from "./harness/signal.ts";
import {
  accounts,
  clickIn,
  describeWithClients,
  inPage,
  messageShown,
  pollPage,
  reloadPage,
  recordedSockets,
  serviceCall,
  serviceToken,
  signedInShell,
  signIn,
  signOut,
  socketFault,
  until,
  untilInPage,
  type TarvelloClient,
} from "./harness/index.ts";
import { delay } from "./harness/processes.ts";

const shots = process.env.TARVELLO_SHOTS;

const song = toneSong;

/** The test service's ladder songs: 24 rungs of 500 ms, 60 Hz apart, from 400 Hz up. */
const ladder: Ladder = { baseHz: 400, stepHz: 60, rungMs: 500, rungs: 24, songs: 3 };
/** What skips or repeats by more than this is heard as a fault. */
const skipMs = 300;

interface PlayerView {
  id: string | null;
  status: string;
  progress: number;
  volume: number;
}

const playerView = (client: TarvelloClient) =>
  inPage<PlayerView>(client, `const s = window.__tarvelloPlayer.getState(); return { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, volume: s.volume };`);

/** Waits until the player store matches `check` (an expression over `s`); answers the view. */
const playerUntil = (client: TarvelloClient, check: string, what: string) =>
  untilInPage<PlayerView>(client, `(() => { const s = window.__tarvelloPlayer.getState(); return (${check}) && { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, volume: s.volume }; })()`, what);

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

/**
 * Waits until `client` counts itself the device that plays. The service names the device that
 * last reported playing; until the report of a song just started here has come back, the picker
 * still lists the device that played before as the remote one, and "This computer" as a choice.
 */
const playsHere = (client: TarvelloClient) =>
  until("the Connect link to count this device as the one that plays", async () => {
    const view = await connectView(client);
    return view?.phase === "open" && view.devices.some((d) => d.id === view.deviceId && d.isActive);
  });

/** Waits until `client`'s Connect link is open and lists `otherId` online; answers its own device id. */
async function seesOnline(client: TarvelloClient, otherId: string | null): Promise<string> {
  const view = await until("the Connect link to list the other device online", async () => {
    const seen = await connectView(client);
    return seen?.phase === "open" && seen.deviceId !== null && (otherId === null || seen.devices.some((d) => d.id === otherId && d.isOnline)) && seen;
  });
  return view.deviceId!;
}

interface JamSample {
  trackId: string;
  /** The local song's position minus the session's, in milliseconds. */
  delta: number;
  target: number;
  duration: number;
}

// Where the local audio is heard against where the bound session says it should be now (the
// session's positions are what each listener hears; the element's own clock runs ahead of that).
const jamSample = `
  const s = window.__tarvelloPlayer?.getState();
  const b = s?.jam;
  const audio = window.__crossfadeEngine?.getActiveAudio();
  if (!b || !b.connected || !b.isPlaying || !audio || audio.paused || s.nowPlaying?.id !== b.trackId) return null;
  const target = b.positionMsAtAnchor + (Date.now() + s.clockOffsetMs - b.anchorServerTimeMs);
  return { trackId: b.trackId, delta: window.__crossfadeEngine.heardPositionMs(audio) - target, target, duration: s.duration };`;

// Off by less than this, a client plays on as it is (the jam's drift allowance); further off, it seeks.
const inStepMs = 1500;

/** Waits until `client` plays the session's song within `inStepMs` of it, away from the song's ends. */
const inStep = (client: TarvelloClient, what: string) =>
  until(
    what,
    async () => {
      const sample = await inPage<JamSample | null>(client, jamSample);
      return sample && sample.target > 500 && sample.target < sample.duration - 500 && Math.abs(sample.delta) < inStepMs && sample;
    },
    60_000,
  );

// A presence report as the page sends it while unloading: keepalive, through the "api" scheme.
const reportWithKeepalive = `
  const token = await window.__TARVELLO_IPC__.invoke("auth_access_token", {});
  const answer = await fetch("api://localhost/api/v1/me/now-playing", {
    method: "POST",
    keepalive: true,
    cache: "no-store",
    headers: { "content-type": "application/json", authorization: "Bearer " + token, "x-tarvello-client": "tarvello-desktop/1.13.1" },
    body: JSON.stringify({ trackId: "trk-15", positionMs: 1000, durationMs: 8000, isPlaying: true, deviceId: null, contextType: "album", contextId: null }),
  });
  return answer.status;`;

describeWithClients("realtime links between two clients in the host", [{ launch: { keyring: true } }, { launch: { keyring: true } }], (suite) => {
  const remoteBanner = `[...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes("Listening on Tarvello on Linux"))`;
  /**
   * Both computers signed in to the listener's account, the music playing on the second and
   * driven from the first, as the first case leaves them: moved there here when it did not.
   */
  const musicOnTheSecond = async () => {
    const [first, second] = suite.clients;
    const driving = await inPage<boolean>(first, `return ${signedInShell} && ${remoteBanner};`);
    const playing = await inPage<boolean>(second, `return ${signedInShell} && window.__tarvelloPlayer.getState().status === "playing";`);
    if (driving && playing) return;
    for (const client of [first, second]) if (!(await inPage<boolean>(client, `return ${signedInShell};`))) await signIn(client, accounts.listener);
    const firstId = await seesOnline(first, null);
    await seesOnline(first, await seesOnline(second, firstId));
    const queue = [song(7), song(14)];
    await inPage(first, `window.__tarvelloPlayer.getState().playTrack(${JSON.stringify(queue[0])}, { contextTracks: ${JSON.stringify(queue)}, context: { type: "queue", id: null, label: null } }); return null;`);
    await playerUntil(first, `s.nowPlaying?.id === "trk-07" && s.status === "playing"`, "song 7 to play on the first");
    await playsHere(first);
    await clickIn(first, 'button[aria-label="Connect to a device"]');
    await clickIn(first, '[role="menu"][aria-label="Devices"] [role="menuitem"]', "Tarvello on Linux");
    await playerUntil(second, `s.nowPlaying?.id === "trk-07" && s.status === "playing"`, "song 7 to play on the second");
    await untilInPage(first, remoteBanner, "the remote-playback banner");
  };

  // Where a computer's audio itself stands once song 7 sounds there (the store starts at the
  // asked position whatever the element does), noted by the page as it happens: a poll could
  // come after the song had gone round.
  const watchArrival = (client: TarvelloClient) =>
    inPage(
      client,
      `window.__arrived = null;
       const engine = window.__crossfadeEngine;
       for (const audio of [engine.getActiveAudio(), engine.getInactiveAudio()]) {
         audio.addEventListener("timeupdate", () => {
           if (window.__arrived !== null || audio !== engine.getActiveAudio() || !audio.src.includes("trk-07")) return;
           if (audio.paused || audio.seeking || audio.readyState < 2 || !(audio.currentTime > 0)) return;
           window.__arrived = { ms: Math.round(audio.currentTime * 1000), at: Date.now() };
         });
       }
       return null;`,
    );

  it("shows each computer in the other's picker, moves the music across and drives it from the first", async () => {
    const [first, second] = suite.clients;
    await serviceCall(null, "POST", "/__test/reset");
    await Promise.all([signIn(first, accounts.listener), signIn(second, accounts.listener)]);
    await Promise.all([first, second].map(async (client) => assert.equal(await installTap(client), "running")));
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
    await playsHere(first);
    // The song is 12 s long, and on a busy machine the steps after the move outlast what is left
    // of it: the second repeats it, so that every check below still meets song 7. (The repeat
    // mode stays with each computer; the move does not carry it.)
    await inPage(second, `const p = window.__tarvelloPlayer.getState; for (let i = 0; i < 3 && p().repeatMode !== "track"; i++) p().cycleRepeatMode(); return p().repeatMode;`);
    await watchArrival(second);
    await clickIn(first, 'button[aria-label="Connect to a device"]');
    const listed = await untilInPage<string[]>(first, `(() => { const items = [...document.querySelectorAll('[role="menu"][aria-label="Devices"] [role="menuitem"]')].map((e) => e.textContent); return items.length > 0 && items; })()`, "the device list");
    assert.ok(
      listed.some((text) => text.startsWith("Tarvello on Linux")),
      `the other computer is listed: ${JSON.stringify(listed)}`,
    );
    if (shots) await first.screenshot(`${shots}/device-picker.png`);

    // Moving the music: the second plays song 7 from about where the first was; the first stops.
    const before = (await playerView(first)).progress;
    const movedAt = Date.now();
    await clickIn(first, '[role="menu"][aria-label="Devices"] [role="menuitem"]', "Tarvello on Linux");
    await messageShown(first, "Playing on Tarvello on Linux");
    await playerUntil(second, `s.nowPlaying?.id === "trk-07" && s.status === "playing"`, "song 7 to play on the second");
    const arrived = await untilInPage<{ ms: number; at: number }>(second, `window.__arrived`, "the second's audio to sound");
    const elapsed = arrived.at - movedAt;
    assert.ok(
      arrived.ms >= before - 1000 && arrived.ms <= before + elapsed + 1500,
      `the music goes on where it left the first: moved at ${before} ms, sounds at ${arrived.ms} ms ${elapsed} ms later`,
    );
    assert.ok(sounds(await pitch(second), 7), `song 7 sounds on the second at ${pitchOf(7)} Hz`);
    await playerUntil(first, `s.status !== "playing"`, "the first to stop");
    await untilInPage(first, `[...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes("Listening on Tarvello on Linux"))`, "the remote-playback banner");
    if (shots) await first.screenshot(`${shots}/remote-banner.png`);

    // The first's controls act on the second: pause, play, volume down.
    await clickIn(first, 'footer[aria-label="Playback controls"] button[aria-label="Pause"]');
    await playerUntil(second, `s.status === "paused"`, "the second to pause");
    await clickIn(first, 'footer[aria-label="Playback controls"] button[aria-label="Play"]');
    await playerUntil(second, `s.status === "playing"`, "the second to play again");
    const volume = (await playerView(second)).volume;
    assert.ok(volume > 0);
    await clickIn(first, 'footer[aria-label="Playback controls"] button[aria-label="Mute"]');
    await playerUntil(second, `s.volume === 0 || s.isMuted`, "the second to fall silent");
    await clickIn(first, 'footer[aria-label="Playback controls"] button[aria-label="Unmute"]');
    await playerUntil(second, `s.volume > 0 && !s.isMuted`, "the second's volume to come back");

    // Presence: a friend of the listener sees the song playing on the second.
    const adaToken = await serviceToken(accounts.ada);
    const friends = await until("the listener's presence at the service", async () => {
      const answer = await serviceCall<{ friends: { handle: string; status: string; track: { providerTrackId: string } | null }[] }>(adaToken, "GET", "/api/v1/friends/listening");
      const listener = answer.friends.find((f) => f.handle === "test_listener");
      return listener?.status === "playing" && listener.track?.providerTrackId === "trk-07" && listener;
    });
    assert.equal(friends.track?.providerTrackId, "trk-07");

    // Back to the first, which played song 7 before: its stream URL is remembered, so nothing
    // holds up the load, and the song still starts where it is asked to, not at 0. It repeats
    // there too, as a start asked close to the song's end would otherwise move on at once.
    await inPage(first, `const p = window.__tarvelloPlayer.getState; for (let i = 0; i < 3 && p().repeatMode !== "track"; i++) p().cycleRepeatMode(); return p().repeatMode;`);
    await watchArrival(first);
    await inPage(
      first,
      `window.__askedStart = null;
       window.__tarvelloPlayer.subscribe((s, prev) => {
         if (window.__askedStart === null && s.loadNonce !== prev.loadNonce && s.nowPlaying?.id === "trk-07") window.__askedStart = { ms: s.pendingSeekMs, at: Date.now() };
       });
       return null;`,
    );
    await clickIn(first, '[role="status"] button', "Play on this device");
    await playerUntil(first, `s.nowPlaying?.id === "trk-07" && s.status === "playing"`, "song 7 to play on the first again");
    const asked = await untilInPage<{ ms: number; at: number }>(first, `window.__askedStart`, "the take-over to reach the first");
    const back = await untilInPage<{ ms: number; at: number }>(first, `window.__arrived`, "the first's audio to sound again");
    assert.ok(
      asked.ms >= 0 && back.ms >= asked.ms - 500 && back.ms <= asked.ms + (back.at - asked.at) + 1500,
      `the first starts song 7 where it was asked to: asked for ${asked.ms} ms, sounds at ${back.ms} ms ${back.at - asked.at} ms later`,
    );
  });

  it("comes back after a dropped socket, ignores malformed frames, and a refused ticket waits for a wake", async () => {
    await musicOnTheSecond();
    const [first, second] = suite.clients;
    // Each waits for its link to open and list the other.
    const firstId = await seesOnline(first, null);
    const secondId = await seesOnline(second, firstId);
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
    await clickIn(first, 'footer[aria-label="Playback controls"] button[aria-label="Pause"]');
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

  // The jam's songs: the longest of the catalogue, all 12 s.
  const jamQueue = [7, 14, 21, 28, 35, 42].map(song);

  /**
   * Signs Ada and Ben in as the two members of a jam that plays Ada's queue (`queue`, or the
   * tone songs, after the first one played with `context`); answers once both play in step.
   */
  const jamInStep = async (queue = jamQueue, context = queue, signedIn?: (clients: TarvelloClient[]) => Promise<void>) => {
    const [ada, ben] = suite.clients;
    // Signed out, each page loads afresh, so the next account starts a page of its own.
    await Promise.all(
      [ada, ben].map(async (client) => {
        await signOut(client);
        await reloadPage(client);
      }),
    );
    await serviceCall(null, "POST", "/__test/reset");
    await Promise.all([signIn(ada, accounts.ada), signIn(ben, accounts.ben)]);
    await signedIn?.([ada, ben]);
    // Ada, the host, plays the queue; the session takes it over.
    await inPage(
      ada,
      `const queue = ${JSON.stringify(context)};
       window.__tarvelloPlayer.getState().playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    const inStepAt = await Promise.all([inStep(ada, "Ada's client in step"), inStep(ben, "Ben's client in step")]);
    // The host's play of the first song joined the session's queue at its end, so the session
    // stops after that one song (12 s, which the waits above may well have used up on a loaded
    // machine) unless the rest of the queue follows it.
    await inPage(ada, `window.__tarvelloPlayer.getState().enqueueTracks(${JSON.stringify(queue.slice(1))}); return null;`);
    return inStepAt;
  };

  it("keeps two members of a running jam in step, pulls back one pushed off the beat, and beats on with the window hidden", async () => {
    const [ada, ben] = suite.clients;
    const [adaAt, benAt] = await jamInStep();
    assert.ok(Math.abs(adaAt.delta) < inStepMs && Math.abs(benAt.delta) < inStepMs);
    const adaId = (await serviceCall<{ user: { id: string } }>(await serviceToken(accounts.ada), "GET", "/api/v1/me")).user.id;
    const adaJam = await until("Ada's session link", async () =>
      (await recordedSockets()).find((s) => s.userId === adaId && s.open && s.jamSessionId !== null && s.received.some((f) => f.type === "JAM_JOIN")),
    );

    // Ada's window goes to the tray; her link must keep beating for a minute.
    await ada.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:window|hide")');
    await until("the window to hide", async () => !(await ada.windowState()).visible);
    const hiddenAt = Date.now();
    const beatsOf = async () =>
      (await recordedSockets()).filter((s) => s.userId === adaJam.userId && s.jamSessionId !== null).reduce((n, s) => n + s.received.filter((f) => f.type === "HEARTBEAT").length, 0);
    const beatsBefore = await beatsOf();

    // Ben's audio is pushed three seconds behind the session, beyond what a rate change
    // follows: the session pulls it into step again. The push is measured from the session's
    // position, not from Ben's own, which may be up to `inStepMs` off it. Polled from outside;
    // the push happens once, in the call that finds the song far enough in and playing: while
    // the element waits for its pipeline (a loaded machine starves it with the whole song
    // buffered), the player holds the heard place where the sound stopped, and a push then
    // shows only once the element plays on.
    const { pushed } = (await pollPage(
      ben,
      "Ben's song was not far enough in",
      `const sample = () => { ${jamSample} };
       const before = sample();
       if (!before || before.target < 3500 || before.target > before.duration - 3000) return null;
       if (window.__tarvelloPlayer.getState().status !== "playing" || window.__crossfadeEngine.getActiveAudio().readyState < 3) return null;
       window.__crossfadeEngine.getActiveAudio().currentTime = (before.target - 3000) / 1000;
       return { pushed: sample() };`,
    )) as { pushed: JamSample | null };
    assert.ok(pushed && pushed.delta < -inStepMs, `Ben pushed off the beat: ${JSON.stringify(pushed)}`);
    await inStep(ben, "Ben's client back in step");

    await delay(Math.max(0, 61_000 - (Date.now() - hiddenAt)));
    const beats = (await beatsOf()) - beatsBefore;
    assert.ok(beats >= 4, `heartbeats while hidden: ${beats}`);
    assert.ok((await recordedSockets()).some((s) => s.userId === adaJam.userId && s.jamSessionId !== null && s.open), "the session link is still open");
    assert.equal(await ada.evalInPage(reportWithKeepalive), 200, "a keepalive report passes the api scheme");
  });

  // Ben's wall clock steps 20 s ahead, then back, as when a computer wakes from sleep or its
  // time is corrected: the page's `Date` and `Date.now` move, its monotonic clock does not.
  // Ben's page notes every quarter second, by the true clock, where it plays against the
  // session, and each seek of its player. After each step it is back in step within a drift
  // check or two and stays there, with no seek loop (a guest that takes the step for the
  // session's time runs each song to its end and waits there, then seeks back again and again).
  it("keeps a member whose wall clock steps ahead and back in step with the session", async () => {
    const [ada, ben] = suite.clients;
    // A jam of its own: the one before has played its songs out. The two phases below last
    // from the second song on (the first settles where the host's start landed).
    await jamInStep();
    // What Ben last showed, told if the wait ends unmet.
    let seen: unknown = null;
    await until(
      "Ben's client in step on a later song",
      async () => {
        const sample = await inPage<JamSample | null>(ben, jamSample);
        seen = sample ?? (await inPage(ben, `const s = window.__tarvelloPlayer.getState(); return { jam: s.jam, now: s.nowPlaying?.id, status: s.status }`));
        return sample && sample.trackId !== jamQueue[0].id && sample.target > 500 && Math.abs(sample.delta) < inStepMs && sample;
      },
      60_000,
    ).catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
    await inPage(
      ben,
      `const RealDate = Date;
       const realNow = RealDate.now.bind(RealDate);
       const engine = window.__crossfadeEngine;
       const watch = { step: 0, realNow, trueOffset: window.__tarvelloPlayer.getState().clockOffsetMs, ticks: [], seeks: [] };
       window.__clockStep = watch;
       RealDate.now = () => realNow() + watch.step;
       window.Date = new Proxy(RealDate, {
         construct: (target, args, newTarget) => Reflect.construct(target, args.length === 0 ? [RealDate.now()] : args, newTarget),
       });
       const seek = engine.seek.bind(engine);
       engine.seek = (ms) => { watch.seeks.push(realNow()); return seek(ms); };
       const durations = ${JSON.stringify(Object.fromEntries(jamQueue.map((t) => [t.id, t.durationMs])))};
       setInterval(() => {
         const s = window.__tarvelloPlayer.getState();
         const b = s.jam;
         if (!b || !b.connected || !b.isPlaying || !(b.trackId in durations)) return;
         const target = b.positionMsAtAnchor + (realNow() + watch.trueOffset - b.anchorServerTimeMs);
         // A song's first seconds settle its start on a loaded machine; in its last, the graph
         // still plays what the element fed it after the element ended.
         if (target < 2500 || target > durations[b.trackId] - 2500) return;
         const audio = engine.getActiveAudio();
         const song = s.nowPlaying?.id === b.trackId;
         const playing = song && audio && !audio.paused;
         watch.ticks.push({ at: realNow(), target: Math.round(target), song, off: playing ? Math.round(engine.heardPositionMs(audio) - target) : null });
       }, 250);
       return null;`,
    );
    // Long enough for a song's start and end to pass in each: the fault showed there.
    const phaseMs = 20_000;
    // A drift check a second, and the seek it may make to land.
    const settleMs = 3000;
    // The element of a loaded machine ends up to about 5 s before the graph has played it out:
    // standing before that is standing at the end.
    const endedEarlyMs = 6000;
    const phases: { step: number; at: number }[] = [];
    for (const step of [20_000, 0]) {
      const at = await inPage<number>(ben, `window.__clockStep.step = ${step}; return window.__clockStep.realNow();`);
      phases.push({ step, at });
      await delay(phaseMs);
    }
    type Tick = { at: number; target: number; song: boolean; off: number | null };
    const watch = await inPage<{ ticks: Tick[]; seeks: number[] }>(ben, `const w = window.__clockStep; return { ticks: w.ticks, seeks: w.seeks };`);
    phases.forEach(({ step, at }, i) => {
      const end = phases[i + 1]?.at ?? Infinity;
      const ticks = watch.ticks.filter((t) => t.at >= at + settleMs && t.at < end);
      const out = ticks.filter((t) => (t.off === null ? !t.song || t.target < endedEarlyMs : Math.abs(t.off) >= inStepMs));
      const seeks = watch.seeks.filter((t) => t >= at && t < end).length;
      const report = JSON.stringify({ step, ticks: ticks.length, out: out.slice(0, 12), seeks });
      assert.ok(ticks.length >= 20, `samples taken: ${report}`);
      assert.equal(out.length, 0, `in step after the clock stepped: ${report}`);
      // A song's start may take one to land on a loaded machine.
      assert.ok(seeks <= 2, `no seek loop: ${report}`);
    });
  });

  // Ada hosts, Ben joins; after a tone song that settles the start, three ladder songs whose
  // pitch tells the place in the song, recorded at both graphs' outputs. Each output plays every
  // rung of every ladder in order for its length: nothing skipped or heard again over 0.3 s, no
  // song ended early; and, read while they play, the guest is within the jam's drift allowance
  // of the host from a second into each song on.
  it("plays each song of a jam whole and in step at the host's and the guest's outputs", async () => {
    const [ada, ben] = suite.clients;
    const ladders = [1, 2, 3].map((n) => ({ ...song(7), id: `ladder-${n}`, title: `Ladder ${n}`, durationMs: ladder.rungs * ladder.rungMs }));
    // Both windows shown: a case before may have left one in the tray, where the page's timers run late.
    for (const client of [ada, ben]) {
      await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("plugin:window|unminimize").catch(() => null);
        await window.__TARVELLO_IPC__.invoke("plugin:window|show"); return null`);
      await until("the window to show", async () => (await client.windowState()).visible);
    }
    // The ladders follow the tone song once each, so that the jam ends with the last.
    await jamInStep([song(7), ...ladders], [song(7)], async (clients) => {
      for (const client of clients) assert.equal(await installRecorder(client), "running");
      await Promise.all(clients.map((client) => startRecording(client)));
    });
    const last = ladders.at(-1)!.id;
    // Until both have played the last ladder out (each end is reported once the graph has played
    // it), where each hears its song against the session, in pairs of reads close together.
    const apart: string[] = [];
    let pairs = 0;
    await until(
      "both to play the last ladder out",
      async () => {
        const [host, guest] = await Promise.all([ada, ben].map((client) => inPage<JamSample | null>(client, jamSample)));
        if (host && guest && host.trackId === guest.trackId && host.trackId.startsWith("ladder-") && Math.min(host.target, guest.target) >= 1000) {
          pairs += 1;
          if (Math.abs(guest.delta - host.delta) >= inStepMs) apart.push(`${guest.trackId} at ${Math.round(host.target)} ms: ${Math.round(guest.delta - host.delta)} ms`);
        }
        const ended = await Promise.all([ada, ben].map((client) => inPage<boolean>(client, `const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === "${last}" && !s.isPlaying;`)));
        return ended.every(Boolean);
      },
      120_000,
    );
    const heard = await Promise.all(
      [ada, ben].map(async (client) => {
        const recording = await stopRecording(client);
        // Before the first ladder starts, the tone song plays, and the song the page resumed as it
        // signed in: no ladder, though a tone near a rung reads as one.
        const rungs = heardRungs(recording, ladder);
        const first = rungs.findIndex((r) => r.song === 0 && r.rung === 0);
        return { rungs: rungs.slice(Math.max(0, first)), dropouts: recording.dropouts };
      }),
    );
    const faults: string[] = [];
    heard.forEach(({ rungs, dropouts }, i) => {
      const who = ["Ada", "Ben"][i];
      const missed = (r: HeardRung) => dropouts.some(([from, to]) => from < r.endMs && to > r.startMs);
      const name = (r: HeardRung) => `ladder ${r.song + 1} rung ${r.rung} at ${r.startMs} ms (${r.soundMs} ms)`;
      rungs.forEach((r, n) => {
        const before = rungs[n - 1];
        const follows = before ? (before.song === r.song && before.rung === r.rung - 1) || (before.song === r.song - 1 && before.rung === ladder.rungs - 1 && r.rung === 0) : r.song === 0 && r.rung === 0;
        if (!follows) faults.push(`${who}: ${before ? name(before) : "the start"}, then ${name(r)}`);
        const short = r.soundMs < ladder.rungMs - skipMs && !missed(r);
        if (short || r.soundMs > ladder.rungMs + skipMs) faults.push(`${who}: ${name(r)} ${short ? "cut short" : "heard too long"}`);
      });
      for (let index = 0; index < ladder.songs; index++) {
        if (!rungs.some((r) => r.song === index && r.rung === ladder.rungs - 1)) faults.push(`${who}: ladder ${index + 1} never reached its last rung`);
      }
    });
    assert.deepEqual(faults, [], "each output plays every rung in order for its length");
    assert.deepEqual(apart, [], "the guest within the drift allowance of the host (guest minus host)");
    assert.ok(pairs >= 10, `pairs of reads of both on one ladder: ${pairs}`);
  });
});
