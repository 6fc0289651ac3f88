import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { installRecorder, startRecording, stopRecording } from "./harness/audio.ts";
import { inPage, pollPage, recoverAfterFailedCases, reloadPage, serviceCall, serviceToken, signOut, startE2eEnvironment, until as untilOutside, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";
import { joinsOf, levelsDb, spansAbove, steadyAmplitude, straySpans, toneEnvelope, type Song, type Span } from "./harness/signal.ts";

// Song changes as they are heard: the page's output is recorded while the player store plays
// the test service's tones, and each song is followed through its own pitch.

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };

const tone = (id: string, hz: number, durationMs: number) => ({
  song: { id, hz, durationMs } satisfies Song,
  track: { id, title: id, artists: [{ id: "art-tone", name: "Test Tones" }], albumId: null, albumTitle: null, artworkUrl: null, durationMs, isExplicit: false },
});
const joinTone = (n: number) => tone(`join-${String(n).padStart(2, "0")}`, 400 + n * 100, 3000);
const longTone = (n: number) => tone(`long-${n}`, [350, 450, 560, 700][n - 1], 36_000);

/** The test tones' amplitude (0.3) through the player at the volume the tests set. */
const volume = 0.5;
/** The test service's tones are 16-bit mono WAV at 22 050 Hz behind a 44-byte header. */
const wavHeaderBytes = 44;
const bytesPerMs = (22_050 * 2) / 1000;

describe("song changes as heard", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;

  const player = (body: string) => inPage(client, `const s = window.__tarvelloPlayer.getState(); ${body}; return null;`);
  const play = async (tracks: { track: unknown }[], crossfadeMs: number, startPositionMs = 0) => {
    await player(
      `s.setCrossfadeDuration(${crossfadeMs}); s.setVolume(${volume});
       const queue = ${JSON.stringify(tracks.map((t) => t.track))};
       s.playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null }, startPositionMs: ${startPositionMs} })`,
    );
  };
  /** Waits, polling from outside, until `check` (an expression over the store's state `s`) holds. */
  const until = (what: string, check: string, ms = 60_000) =>
    pollPage(client, what, `const s = window.__tarvelloPlayer.getState(); return ${check};`, ms).catch(async (error: Error) => {
      // What the store and both elements were doing, for a case that waited in vain.
      const seen = await inPage(
        client,
        `const s = window.__tarvelloPlayer.getState(); const e = window.__crossfadeEngine;
         const element = (a) => ({ src: a.src.slice(-16), paused: a.paused, ended: a.ended, time: a.currentTime, ready: a.readyState, network: a.networkState, error: a.error?.code ?? null });
         return { id: s.nowPlaying?.id, status: s.status, isPlaying: s.isPlaying, progress: s.progress, recovery: s.recovery, changing: e.changing, active: element(e.getActiveAudio()), idle: element(e.getInactiveAudio()) };`,
      ).catch(() => null);
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
  /**
   * Starts a log of what the player and its two elements did, read by `traceOf`: each entry is
   * [ms since the start, what, the element's song, its time (s), the store's status, progress],
   * and for an element's event how far it has received its song (s) and its network state.
   * A failed case's report carries it, for a wait or a join a loaded machine got wrong.
   */
  const startTrace = () =>
    inPage(
      client,
      `const e = window.__crossfadeEngine; const store = window.__tarvelloPlayer;
       window.__traceUndo?.();
       const t0 = performance.now(); const log = []; window.__trace = log; const undo = [];
       window.__traceUndo = () => undo.forEach((u) => u());
       const add = (what, audio) => {
         const s = store.getState();
         const received = audio && audio.buffered.length > 0 ? Math.round(audio.buffered.end(audio.buffered.length - 1) * 1000) / 1000 : null;
         if (log.length < 400) log.push([Math.round(performance.now() - t0), what, audio ? audio.src.split("/").pop() : s.nowPlaying?.id ?? null, audio ? Math.round(audio.currentTime * 1000) / 1000 : null, s.status, s.progress, ...(audio ? [received, audio.networkState] : [])]);
       };
       for (const audio of [e.getActiveAudio(), e.getInactiveAudio()])
         for (const name of ["loadstart", "play", "playing", "waiting", "stalled", "suspend", "pause", "seeking", "seeked", "ended", "error", "emptied"]) {
           const listener = () => add(name, audio);
           audio.addEventListener(name, listener);
           undo.push(() => audio.removeEventListener(name, listener));
         }
       // The failures reported (the clock and stall watches' among them), graph rebuilds and crossfade triggers.
       const reportError = store.getState().reportError;
       store.setState({ reportError: (...args) => { add("reportError " + args[0], null); return reportError(...args); } });
       undo.push(() => store.setState({ reportError }));
       const recoverGraph = e.recoverGraph;
       e.recoverGraph = function () { add("recoverGraph", null); return recoverGraph.call(this); };
       undo.push(() => delete e.recoverGraph);
       const trigger = () => add("crossfadeTrigger", e.getActiveAudio());
       e.addEventListener("crossfadeTrigger", trigger);
       undo.push(() => e.removeEventListener("crossfadeTrigger", trigger));
       let last = store.getState();
       undo.push(store.subscribe((s) => {
         if (s.status !== last.status || s.nowPlaying !== last.nowPlaying || s.loadNonce !== last.loadNonce || s.error !== last.error) add("store" + (s.error && s.error !== last.error ? ": " + s.error.code : ""), null);
         last = s;
       }));
       return null;`,
    );
  const traceOf = () => inPage<unknown[]>(client, "return window.__trace ?? [];").catch(() => []);
  /** The test service's fault rules: `addFault` sets one, `clearFaults` ends them all. */
  const faults = () => `${environment.service.url}/__test/faults`;
  const addFault = async (rule: object) => {
    const added = await fetch(faults(), { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(rule) });
    assert.equal(added.status, 200);
  };
  const clearFaults = () => fetch(faults(), { method: "DELETE" });
  const amplitude = 0.3 * volume;
  /** The last ms at which the envelope reads at least `fraction` of the amplitude, within [from, to). */
  const lastAbove = (envelope: Float32Array, fraction: number, from = 0, to = envelope.length) => {
    for (let s = Math.min(to, envelope.length) - 1; s >= from; s--) if (envelope[s] >= amplitude * fraction) return s;
    return -1;
  };
  const firstAbove = (envelope: Float32Array, fraction: number, from = 0) => {
    for (let s = from; s < envelope.length; s++) if (envelope[s] >= amplitude * fraction) return s;
    return -1;
  };
  const status = () =>
    inPage<{ id: string | null; status: string; isPlaying: boolean; index: number }>(
      client,
      `const s = window.__tarvelloPlayer.getState(); return { id: s.nowPlaying?.id ?? null, status: s.status, isPlaying: s.isPlaying, index: s.queueIndex };`,
    );
  /** Waits, polling from outside, until the store stops playing (the queue ran out). */
  const untilStopped = (ms: number) =>
    pollPage(
      client,
      "the queue to play through",
      `const s = window.__tarvelloPlayer.getState();
       window.__seen = { id: s.nowPlaying?.id, status: s.status, isPlaying: s.isPlaying, autoplay: s.autoplay, index: s.queueIndex, length: s.queue.length };
       return !s.isPlaying && s.status !== "loading";`,
      ms,
    ).catch(async (error: Error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await inPage(client, "return window.__seen;"))}`);
    });

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    // Without autoplay the queue stops after its last song, as the cases here need. The page
    // applies the account's preferences again as it settles after the reload, over what a case
    // told the store, so the account has the crossfade the fade cases use; the joins are of
    // songs shorter than two crossfades, which join at their ends whatever the crossfade.
    await serviceCall(await serviceToken(listener), "PATCH", "/api/v1/me", { autoplay: false, crossfadeSeconds: 6 });
    await inPage(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
    await reloadPage(client);
    assert.equal(await installRecorder(client), "running");
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases((loaded) => installRecorder(loaded));

  // Songs shorter than two crossfades join at their ends exactly as at crossfade 0 (the same
  // path: no trigger, the end moves on), so the account's 6 s crossfade does not change them.
  it("joins ten songs end to end with nothing lost, doubled or leaked", async () => {
    // The first song starts from nothing and the second is made ready while the first starts,
    // so their clocks are less sure; the ten joins judged are those after them.
    const songs = Array.from({ length: 13 }, (_, i) => joinTone(i + 1));
    await startRecording(client);
    await play(songs, 0);
    await untilStopped(60_000);
    // The recorder hands over its samples up to a third of a second late.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const recording = await stopRecording(client);
    const { joins: all, spans } = joinsOf(recording, songs.map((s) => s.song), amplitude);
    const joins = all.slice(2);
    const report = JSON.stringify({ joins: all, spans, dropouts: recording.dropouts });
    assert.equal(joins.length, 10, `every join heard: ${report}`);
    // A busy machine makes the recorder miss a moment now and then; a join it missed tells
    // nothing, but most must be heard.
    const measured = joins.filter((join) => join.measured);
    assert.ok(measured.length >= joins.length / 2, `the recorder missed too much: ${report}`);
    // The aim is 20 ms; the next song is started from a page timer, which a loaded machine
    // runs up to some 50 ms late or early.
    for (const join of measured) assert.ok(join.gapMs <= 60 && join.overlapMs <= 60, `join ${join.from} → ${join.to}: ${report}`);
    for (const join of joins) assert.ok(join.lostMs === null || Math.abs(join.lostMs) <= 20, `${join.from} heard whole: ${report}`);
    // Nothing of another song sounds outside its own turn (the song after next above all),
    // from the first judged join on.
    const judgedFrom = spans[2][0].startMs + 100;
    for (const [i, { song }] of songs.entries()) {
      const stray = straySpans(recording, song.hz, amplitude, spans[i], judgedFrom);
      const strayTotal = stray.reduce((sum, span) => sum + span.endMs - span.startMs, 0);
      assert.ok(strayTotal <= 20, `${song.id} sounds ${strayTotal} ms outside its turn, at ${JSON.stringify(stray)}: ${report}`);
    }
    // The last song plays to its end too. Within a recorder dropout its length is known only to a
    // few milliseconds: the recorder fills what it missed with whole buffers of silence.
    const last = spans[12].reduce((sum, span) => sum + span.endMs - span.startMs, 0);
    const unknown = spans[12].reduce(
      (sum, span) => sum + recording.dropouts.reduce((inside, [a, b]) => inside + Math.max(0, Math.min(b, span.endMs) - Math.max(a, span.startMs)), 0),
      0,
    );
    assert.ok(Math.abs(3000 - 10 - last) <= 20 + unknown, `the last song sounded ${last} ms: ${report}`);
  });

  it("crossfades 6 s at a steady summed level, the incoming song rising as the outgoing falls away, and plays the last song to its end", async () => {
    const [first, last] = [longTone(1), longTone(2)];
    await play([first, last], 6000);
    await until("the first song to play", `s.nowPlaying?.id === "long-1" && s.status === "playing" && s.progress > 2000`);
    await startRecording(client);
    await startTrace();
    await player("s.seek(24000)");
    await until("the crossfade to end", `s.nowPlaying?.id === "long-2" && s.status === "playing" && s.progress > 7000`);
    // The last song: with the crossfade on and nothing after it, it plays out, then the player stops.
    const before = await inPage<number>(client, `const s = window.__tarvelloPlayer.getState(); s.seek(26000); return s.progress;`);
    await until("the last song to play out", `!s.isPlaying && s.status !== "loading"`);
    const recording = await stopRecording(client);
    // Read over 200 ms, so that the two tones, 100 Hz apart, do not show in each other.
    const out = toneEnvelope(recording, first.song.hz, 200);
    const into = toneEnvelope(recording, last.song.hz, 200);
    // On equal-power curves each song is above a tenth of its level for all but 0.064 of the fade at its quiet end.
    const fadeStart = firstAbove(into, 0.1);
    const fadeEnd = lastAbove(out, 0.1);
    const report = JSON.stringify({ fadeStart, fadeEnd, dropouts: recording.dropouts, trace: await traceOf() });
    assert.ok(fadeStart > 1000 && Math.abs(fadeEnd - fadeStart - 6000 * (1 - 2 * 0.0638)) < 400, `a 6 s fade: ${report}`);
    // The incoming song starts from silence: half a second in it is still well below its level.
    assert.ok(into[fadeStart + 500] < amplitude * 0.4, `the incoming song at 0.5 s: ${into[fadeStart + 500]} ${report}`);
    // The outgoing song falls away to nothing rather than being cut off.
    const quiet = lastAbove(out, 0.03);
    assert.ok(quiet - fadeEnd >= 100, `the outgoing song drops from −20 dB to −30 dB in ${quiet - fadeEnd} ms: ${report}`);
    // The summed level stays within ±1 dB of one song's through the fade.
    const window = 50;
    const levels = levelsDb(recording, window);
    const steady = 20 * Math.log10(amplitude / Math.SQRT2);
    const hit = (i: number) => recording.dropouts.some(([a, b]) => a <= (i + 1) * window && b >= i * window);
    const through = levels.map((db, i) => ({ at: i * window, db })).filter(({ at }, i) => at >= fadeStart - 500 && at < fadeEnd + 500 && !hit(i));
    const worst = through.reduce((w, l) => (Math.abs(l.db - steady) > Math.abs(w.db - steady) ? l : w), { at: -1, db: steady });
    assert.ok(Math.abs(worst.db - steady) <= 1, `summed level ${worst.db.toFixed(2)} dB at ${worst.at} ms against ${steady.toFixed(2)}: ${report}`);
    // The last song, sought at `before` to 26 s of its 36, sounds on for those last ten
    // seconds: its one span runs from a third into its fade-in (where it reaches half its
    // level) through `before` (the store's position, up to 1.5 s ahead of what is heard) and
    // the ten seconds after the seek. Stopped six seconds early, it would fall far short. On a
    // loaded machine the web view's media pipeline now and then runs dry for a few tens of
    // milliseconds; such a hiccup does not end the song, so gaps up to 150 ms are bridged.
    const spans = spansAbove(into, amplitude, 0.5, 150);
    const whole = spans.reduce((longest, span) => Math.max(longest, span.endMs - span.startMs), 0);
    assert.ok(whole >= before - 1500 - 2000 + 10_000 - 300, `the last song sounded ${whole} ms, sought at ${before} ms: ${JSON.stringify(spans)} ${report}`);
  });

  // The listener changes the crossfade in the settings while songs play.
  it("keeps every song whole when the crossfade length changes as it plays, also during a fade", async () => {
    const [first, second, third] = [longTone(1), longTone(2), longTone(3)];
    try {
      await play([first, second, third], 6000);
      await until("the first song to play", `s.nowPlaying?.id === "long-1" && s.status === "playing" && s.progress > 2000`);
      await startRecording(client);
      await startTrace();
      // 14 s of the first song are left when the crossfade becomes 12 s: its point is 2 s on.
      await player("s.seek(22000); s.setCrossfadeDuration(12000)");
      await until("the fade to be under way", `s.nowPlaying?.id === "long-2" && s.status === "playing" && s.progress > 3000`);
      // Made 0 during that fade: the fade goes on, and the song that came in is heard to its end.
      await player("s.setCrossfadeDuration(0)");
      await until("the fade to end", `s.nowPlaying?.id === "long-2" && s.status === "playing" && s.progress > 13000`);
      const before = await inPage<number>(client, `const s = window.__tarvelloPlayer.getState(); const at = s.progress; s.seek(22000); return at;`);
      await until("the third song to play", `s.nowPlaying?.id === "long-3" && s.status === "playing" && s.progress > 2000`);
      const recording = await stopRecording(client);
      const out = toneEnvelope(recording, first.song.hz, 200);
      const into = toneEnvelope(recording, second.song.hz, 200);
      const fadeStart = firstAbove(into, 0.1);
      const fadeEnd = lastAbove(out, 0.1);
      const quiet = lastAbove(out, 0.03);
      const spans = spansAbove(into, amplitude, 0.5, 150);
      const whole = spans.reduce((longest, span) => Math.max(longest, span.endMs - span.startMs), 0);
      const report = JSON.stringify({ fadeStart, fadeEnd, quiet, before, spans, dropouts: recording.dropouts, trace: await traceOf() });
      // The first song fades out over the new 12 s, from its new point, and falls away to nothing.
      assert.ok(fadeStart > 1000 && Math.abs(fadeEnd - fadeStart - 12_000 * (1 - 2 * 0.0638)) < 600, `a 12 s fade: ${report}`);
      assert.ok(quiet - fadeEnd >= 100, `the first song drops from −20 dB to −30 dB in ${quiet - fadeEnd} ms: ${report}`);
      // The second one is heard from a third into its fade-in (half its level) through `before`
      // (up to 1.5 s ahead of what is heard) and the 14 s after the seek, to its end: cut at the
      // crossfade point the fade began with, 12 s of them would be lost.
      assert.ok(whole >= before - 1500 - 4000 + 14_000 - 300, `the second song sounded ${whole} ms, sought at ${before} ms: ${report}`);
    } finally {
      await player("s.pause(); s.setCrossfadeDuration(6000)");
    }
  });

  it("plays a song repeated on its own to its end before it starts again, with the crossfade on", async () => {
    const song = longTone(3);
    await startRecording(client);
    await startTrace();
    await player(`window.__tarvelloPlayer.setState({ repeatMode: "track" })`);
    await play([song], 6000, 28_000);
    await until("the song to start again", `s.nowPlaying?.id === "long-3" && s.status === "playing" && s.progress > 1000 && s.progress < 5000`);
    const recording = await stopRecording(client);
    const progress = await inPage<number>(client, "return window.__tarvelloPlayer.getState().progress;");
    await player(`window.__tarvelloPlayer.setState({ repeatMode: "off" }); s.pause()`);
    const spans = spansAbove(toneEnvelope(recording, song.song.hz), amplitude, 0.5, 30);
    const report = JSON.stringify({ spans, progress, dropouts: recording.dropouts, trace: await traceOf() });
    // From 28 s of 36: eight seconds, then the song again from its start, heard up to where the
    // store shows it now (a little less: the recorder hands its samples over late). The turns are
    // one tone, joined without a hole, so the first is told by the sum. A stream that runs dry for
    // a while on a loaded machine leaves a hole in the first turn, which then plays on, not a
    // shorter one; a turn cut at the crossfade point would be heard for 2 s.
    const heard = spans.reduce((sum, span) => sum + span.endMs - span.startMs, 0);
    assert.ok(heard - progress > 6500, `the first turn: ${report}`);
  });

  it("hears a song again whose stream stopped sending mid-song while the web view still called it playing", async () => {
    // Song 7 of the catalogue (12 s, a tone no other case here plays, so the web view holds none
    // of it) sends its first 4 s, then the rest a little faster than it plays until the song is
    // heard, then nothing more, the connection held open. The web view says "waiting" for such a
    // stream here, which the player shows as a stall and recovers from after 12 s; at times it
    // says nothing and leaves the song "playing" at one instant, as it is made to here by keeping
    // the element's "waiting" from the player. The stream stops only once the song is heard: one
    // that stopped at once would on a loaded machine run dry before the page got to play the
    // song, which the web view then never starts; its load's own watchdog plays it anew after 20 s.
    const n = 7;
    const durationMs = 12_000;
    const hz = 220 * 2 ** ((n - 1) / 12);
    const track = { id: "trk-07", title: "Tone 7", artists: [{ id: "art-tone", name: "Test Tones" }], albumId: null, albumTitle: null, artworkUrl: null, durationMs, isExplicit: false };
    await addFault({ mode: "trickle", firstBytes: wavHeaderBytes + 4000 * bytesPerMs, arg: 1.1 * bytesPerMs * 1000, path: `/media/audio/${track.id}.wav` });
    const keepWaiting = (on: boolean) =>
      inPage(
        client,
        `const e = window.__crossfadeEngine;
         if (!e.emitAll) { e.emitAll = e.emit; e.emit = function (name, payload) { if (name !== "waiting" || !window.__keepWaiting) this.emitAll(name, payload); }; }
         window.__keepWaiting = ${on}; return null;`,
      );
    try {
      await keepWaiting(true);
      await startTrace();
      await startRecording(client);
      await play([{ track }], 6000);
      await until("the song to play", `s.nowPlaying?.id === "trk-07" && s.status === "playing" && s.progress > 1000`);
      const cut = await fetch(`${faults()}/cut`, { method: "POST" });
      const [sentBytes] = ((await cut.json()) as { cut: number[] }).cut;
      await until("the song to play to its end", `!s.isPlaying && s.status !== "loading"`, 60_000);
      const recording = await stopRecording(client);
      const state = await inPage<{ status: string; error: unknown }>(client, `const s = window.__tarvelloPlayer.getState(); return { status: s.status, error: s.error };`);
      const spans = spansAbove(toneEnvelope(recording, hz), amplitude, 0.5, 150);
      const sentMs = Math.max(0, sentBytes - wavHeaderBytes) / bytesPerMs;
      const report = JSON.stringify({ state, sentMs, spans, dropouts: recording.dropouts, trace: await traceOf() });
      // The song played while its stream still sent, and the stream stopped short of its end.
      assert.ok(sentMs < durationMs - 2000, `cut before its end: ${report}`);
      // It played out rather than stopping with a failure.
      assert.deepEqual(state, { status: "paused", error: null }, report);
      // Heard until its stream ran dry, silent while it stood, then heard again to its end.
      const stall = spans.slice(1).reduce((at, span, i) => (span.startMs - spans[i].endMs > spans[at + 1].startMs - spans[at].endMs ? i : at), 0);
      assert.ok(spans.length >= 2 && spans[stall + 1].startMs - spans[stall].endMs >= 1000, `the song stood and was heard again: ${report}`);
      const heard = (list: Span[]) => list.reduce((sum, span) => sum + span.endMs - span.startMs, 0);
      const before = heard(spans.slice(0, stall + 1));
      const after = heard(spans.slice(stall + 1));
      assert.ok(before > 1000 && before < sentMs + 200, `heard until its stream stopped: ${report}`);
      // Where it is loaded again runs up to a second or so off what was heard.
      assert.ok(Math.abs(before + after - durationMs) <= 2000, `heard again from about where it stood to its end: ${report}`);
    } finally {
      await keepWaiting(false);
      await clearFaults();
      await fetch(`${faults()}/cut`, { method: "POST" });
    }
  });

  // A song that stalls mid-song: its stream sends its first seconds, then nothing. One that
  // sends the rest after a few seconds, on the same connection, the web view plays on by itself
  // (or, on a loaded machine, leaves for the player to load again after its stall watch). One that
  // never sends again the player loads again after its stall watch, which takes the element the
  // next song was readied in; it stalls once its clock has run a while (a stall within its first
  // second leaves its clock where it began, which tells nothing of what it had fed the graph).
  // Either way the song is heard to its end and the next song joins it there. Each is a song of the catalogue no other case here plays (11 s, shorter than two of
  // the account's crossfades, so it joins at its end whatever the crossfade), so that the web
  // view holds none of it.
  const stalls = [
    { how: "went on by itself", n: 6, sentMs: 3000, resumeMs: 7000 },
    { how: "stood until the player loaded it again", n: 13, sentMs: 6000, resumeMs: undefined },
  ];
  for (const { how, n, sentMs, resumeMs } of stalls) {
    it(`joins the next song where a song that stalled mid-song and ${how} is heard to end`, async () => {
      const first = tone(`trk-${String(n).padStart(2, "0")}`, 220 * 2 ** ((n - 1) / 12), 11_000);
      const next = longTone(4);
      await addFault({ mode: "stall", arg: wavHeaderBytes + sentMs * bytesPerMs, resumeMs, path: `/media/audio/${first.song.id}.wav` });
      try {
        await startRecording(client);
        await startTrace();
        await play([first, next], 0);
        await until("the next song to play", `s.nowPlaying?.id === "${next.song.id}" && s.status === "playing" && s.progress > 2000`);
        const recording = await stopRecording(client);
        const { joins, spans } = joinsOf(recording, [first.song, next.song], amplitude);
        const report = JSON.stringify({ joins, spans, dropouts: recording.dropouts, trace: await traceOf() });
        // It stood silent while its stream sent nothing, then was heard again.
        const stood = spans[0].slice(1).some((span, i) => span.startMs - spans[0][i].endMs >= 1000);
        assert.ok(stood, `the song stood and went on: ${report}`);
        // Its end is heard whole and the next song starts there, not a second early over it.
        assert.equal(joins.length, 1, report);
        if (joins[0].measured) assert.ok(joins[0].gapMs <= 60 && joins[0].overlapMs <= 60, `the join: ${report}`);
        const heard = spans[0].reduce((sum, span) => sum + span.endMs - span.startMs, 0);
        assert.ok(heard >= 11_000 - 10 - 300, `the song heard ${heard} ms of its 11 s: ${report}`);
        // Loaded again where its sound stopped, not where the position shown stood (which trails
        // what is heard by more than a second, all of it heard twice), nor where the element's
        // clock was last reported (a few hundred ms short of what it had fed the graph). One that
        // goes on by itself is the web view's own: it plays on from its own clock, which may stand
        // up to a tenth of a second short of what it had fed the graph, and that is heard twice.
        const twiceMs = resumeMs === undefined ? 60 : 150;
        assert.ok(heard <= 11_000 + twiceMs, `the song heard ${heard} ms of its 11 s: ${report}`);
      } finally {
        await player("s.pause()");
        await clearFaults();
      }
    });
  }

  // A next song whose stream sends its first 3 s as it is readied, then nothing, the connection
  // held open: it is readied afresh before its turn, and is heard whole from there on, as a
  // healthy song would be. Each is a 12 s song of the catalogue no other case here plays, two
  // crossfades long, so that the crossfade moves on to it. The join at crossfade 0 follows a song
  // played from its start (one started at a position is heard to end a little off its clock).
  const catalogueTone = (n: number) => tone(`trk-${n}`, 220 * 2 ** ((n - 1) / 12), 12_000);
  const readiedStalls = [
    { crossfadeMs: 5000, first: longTone(1), fromMs: 20_000, next: catalogueTone(14) },
    { crossfadeMs: 0, first: catalogueTone(35), fromMs: 0, next: catalogueTone(28) },
  ];
  for (const { crossfadeMs, first, fromMs, next } of readiedStalls) {
    it(`plays a next song whose stream stopped as it was readied as a healthy one, at crossfade ${crossfadeMs / 1000} s`, async () => {
      await addFault({ mode: "stall", arg: wavHeaderBytes + 3000 * bytesPerMs, path: `/media/audio/${next.song.id}.wav` });
      try {
        await startRecording(client);
        await startTrace();
        await play([first, next], crossfadeMs, fromMs);
        await until("the next song to play", `s.nowPlaying?.id === "${next.song.id}" && s.status === "playing" && s.progress > 8000`);
        const recording = await stopRecording(client);
        const { joins, spans } = joinsOf(recording, [first.song, next.song], amplitude);
        const report = JSON.stringify({ joins, spans, dropouts: recording.dropouts, trace: await traceOf() });
        // Heard in one piece from its start (or from halfway up its fade) to past 8 s: one that
        // ran dry after what it had first received stands silent after 3 s.
        const [heard, ...after] = spans[1];
        assert.ok(heard && heard.endMs - heard.startMs >= 6000 && after.length === 0, `the next song in one piece: ${report}`);
        // At crossfade 0 it starts where the song before is heard to end.
        if (crossfadeMs === 0 && joins[0]?.measured) assert.ok(joins[0].gapMs <= 60 && joins[0].overlapMs <= 60, `the join: ${report}`);
      } finally {
        await player("s.pause()");
        await clearFaults();
      }
    });
  }

  it("crossfades over a next song whose stream cannot be found into the one after it, the playing song never cut short", async () => {
    // Song 16 of the catalogue answers 404 for its stream; it stands between two long tones.
    // Its preload meets the 404 long before the crossfade point.
    const [first, last] = [longTone(1), longTone(2)];
    const missing = tone("trk-16", 220 * 2 ** (15 / 12), 8000);
    await addFault({ mode: "server-error", arg: 404, path: `/media/audio/${missing.song.id}.wav`, times: 20 });
    try {
      await play([first, missing, last], 5000);
      await until("the first song to play", `s.nowPlaying?.id === "long-1" && s.status === "playing" && s.progress > 3000`);
      // The failure policy tries the missing song's stream again before it passes over it; on a
      // loaded machine that takes seconds, and the seek below leaves 7 s to the crossfade point.
      // What this case hears is a crossfade made after the preload has learnt it: the song after
      // the missing one readied in its place.
      await until("the song after the missing one readied", `window.__crossfadeEngine.getInactiveAudio().src.endsWith("/${last.song.id}.wav")`);
      await startRecording(client);
      await startTrace();
      await player("s.seek(24000)");
      // What the player says as it moves on: a later failure of the song it moved to (a stream
      // that runs dry on a loaded machine, loaded again) would put another word in its place.
      await until("the player to move on", `s.nowPlaying?.id === "long-2"`);
      const state = await inPage<{ error: string | null; index: number }>(client, `const s = window.__tarvelloPlayer.getState(); return { error: s.error?.message ?? null, index: s.queueIndex };`);
      await until("the song after the missing one to play", `s.nowPlaying?.id === "long-2" && s.status === "playing" && s.progress > 7000`);
      const recording = await stopRecording(client);
      const out = toneEnvelope(recording, first.song.hz, 200);
      const into = toneEnvelope(recording, last.song.hz, 200);
      const fadeStart = firstAbove(into, 0.1);
      const fadeEnd = lastAbove(out, 0.1);
      // Silence: neither song above a tenth of its level, read over 40 ms, where the recorder missed
      // nothing, up to a little past the fade's end: a join that came late shows there. What the
      // song after sounds like later is its own stream's, which a loaded machine may starve.
      const outNow = toneEnvelope(recording, first.song.hz);
      const intoNow = toneEnvelope(recording, last.song.hz);
      let longest = { at: -1, ms: 0 };
      for (let s = 500, run = 0; s < Math.min(outNow.length - 500, fadeEnd + 300); s++) {
        const silent = outNow[s] < amplitude * 0.1 && intoNow[s] < amplitude * 0.1 && !recording.dropouts.some(([a, b]) => a - 30 <= s && b + 30 >= s);
        run = silent ? run + 1 : 0;
        if (run > longest.ms) longest = { at: s - run + 1, ms: run };
      }
      // Both songs' levels (of their full level) every 250 ms from just before the fade: a silence
      // reported then shows whether the song after stopped sounding or was never heard.
      const levels: [number, number, number][] = [];
      for (let s = Math.max(0, fadeStart - 500); s < outNow.length && levels.length < 80; s += 250)
        levels.push([s, Math.round((outNow[s] / amplitude) * 100) / 100, Math.round((intoNow[s] / amplitude) * 100) / 100]);
      const report = JSON.stringify({ state, fadeStart, fadeEnd, longest, dropouts: recording.dropouts, levels, trace: await traceOf() });
      assert.deepEqual(state, { error: 'Skipped "trk-16": it would not play.', index: 2 }, report);
      // The first song fades out over the whole crossfade as the one after the missing one fades in.
      assert.ok(fadeStart > 1000 && Math.abs(fadeEnd - fadeStart - 5000 * (1 - 2 * 0.0638)) < 400, `a 5 s fade: ${report}`);
      assert.ok(into[fadeStart + 500] < amplitude * 0.4, `the incoming song at 0.5 s: ${into[fadeStart + 500]} ${report}`);
      assert.ok(longest.ms <= 50, `silence of ${longest.ms} ms at ${longest.at} ms: ${report}`);
    } finally {
      await player("s.pause()");
      await clearFaults();
    }
  });

  it("plays a song paused while it was readied at the listener's volume once resumed, with the crossfade on", async () => {
    // Song 21 of the catalogue (12 s, 698.46 Hz, a tone no other case here plays; two crossfades
    // long, so the crossfade moves on to it) is queued behind
    // a long tone and is not readied ahead: the lookup of its stream fails, and it loads at its
    // turn. The crossfade then starts it from silence, and while the engine readies it (its stream
    // held back 3 s) the listener pauses: as the change starts, so whatever the machine's load
    // the pause falls inside the readying.
    const first = longTone(1);
    const next = tone("trk-21", 698.46, 12_000);
    try {
      await play([first], 6000);
      await until("the first song to play", `s.nowPlaying?.id === "long-1" && s.status === "playing" && s.progress > 1000`);
      await addFault({ mode: "server-error", path: "/api/v1/songs" });
      await player(`s.addToQueue(${JSON.stringify(next.track)})`);
      await untilOutside("the next song's lookup to fail", async () => ((await (await fetch(faults())).json()) as { rules: unknown[] }).rules.length === 0);
      assert.deepEqual(
        await inPage(client, `const e = window.__crossfadeEngine; return [e.preloadedUrl, e.pendingPreloadUrl];`),
        [null, null],
        "the next song is not readied ahead",
      );
      await addFault({ mode: "slow", arg: 3000, path: `/media/audio/${next.song.id}.wav` });
      await inPage(
        client,
        `const e = window.__crossfadeEngine; const playUrl = e.playUrl; window.__playUrl = playUrl;
         e.playUrl = function (url, ...rest) {
           const change = playUrl.call(this, url, ...rest);
           setTimeout(() => {
             window.__pausedReadying = e.changing && e.getActiveAudio().src === url && e.getActiveAudio().paused;
             window.__tarvelloPlayer.getState().pause();
           }, 0);
           return change;
         };
         return null;`,
      );
      await player("s.seek(27000)");
      await until("the change to end paused", `s.nowPlaying?.id === "${next.song.id}" && !s.isPlaying && window.__pausedReadying !== undefined && !window.__crossfadeEngine.changing`);
      assert.equal(await inPage(client, "return window.__pausedReadying;"), true, "paused while the song was readied");
      await startRecording(client);
      await player("s.resume()");
      await until("the song to play on", `s.nowPlaying?.id === "${next.song.id}" && s.status === "playing" && s.progress > 3500`);
      const recording = await stopRecording(client);
      const envelope = toneEnvelope(recording, next.song.hz);
      const spans = spansAbove(envelope, amplitude, 0.5, 150);
      const level = steadyAmplitude(envelope);
      const report = JSON.stringify({ level, spans, dropouts: recording.dropouts });
      // Heard, and at the volume set (the tone's 0.3 at 0.5), not from silence nor faded in.
      assert.ok(Math.abs(20 * Math.log10(level / amplitude)) <= 1, `the song's level: ${report}`);
      assert.ok(spans.reduce((longest, span) => Math.max(longest, span.endMs - span.startMs), 0) >= 2500, `the song heard on: ${report}`);
    } finally {
      await inPage(client, `if (window.__playUrl) window.__crossfadeEngine.playUrl = window.__playUrl; delete window.__playUrl; delete window.__pausedReadying; window.__tarvelloPlayer.getState().pause(); return null;`);
      await clearFaults();
    }
  });

  it("loops a short song repeated on its own with no hole, each turn heard whole", async () => {
    const song = joinTone(14);
    const turns = 4;
    await player(`window.__tarvelloPlayer.setState({ repeatMode: "track" })`);
    await startRecording(client);
    await play([song], 0);
    await until("the song to play", `s.nowPlaying?.id === "join-14" && s.status === "playing"`);
    // Each turn after the first starts when the store hears the end of the one before.
    await inPage(
      client,
      `window.__turns = 1; const s = window.__tarvelloPlayer;
       window.__turnsOff = s.subscribe((now, before) => { if (now.seekNonce !== before.seekNonce || now.loadNonce !== before.loadNonce) window.__turns += 1; });
       return null;`,
    );
    await pollPage(client, "the song to start its last turn", `return window.__turns >= ${turns};`, 60_000);
    await until("the last turn to play a while", `s.progress > 1000`);
    await player(`window.__turnsOff(); window.__tarvelloPlayer.setState({ repeatMode: "off" }); s.pause()`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const recording = await stopRecording(client);
    const spans = spansAbove(toneEnvelope(recording, song.song.hz), amplitude, 0.5);
    const report = JSON.stringify({ spans, dropouts: recording.dropouts });
    // From the second turn on (the first starts from nothing) the song sounds on and on: at each
    // loop point the end fades out and the start fades in over 10 ms each, which reads as 10 ms
    // of silence at half the level; anything longer is a hole. The aim is none; the next turn
    // is started from a page timer, which a loaded machine runs some tens of ms late.
    const judged = spans.filter((span) => span.endMs > spans[0].startMs + 3500);
    const sounding = judged.reduce((sum, span) => sum + span.endMs - span.startMs, 0);
    assert.ok(sounding >= (turns - 2) * 3000, `${turns} turns heard: ${report}`);
    for (let i = 1; i < judged.length; i++) {
      const hole = judged[i].startMs - judged[i - 1].endMs - 10;
      const missed = recording.dropouts.some(([a, b]) => a - 25 <= judged[i].startMs && b + 25 >= judged[i - 1].endMs);
      if (!missed) assert.ok(hole <= 60, `a hole of ${hole} ms at ${judged[i - 1].endMs} ms: ${report}`);
    }
  });

  it("stops the music at sign-out", async () => {
    await play([longTone(4)], 6000);
    await until("the song to play", `s.nowPlaying?.id === "long-4" && s.status === "playing" && s.progress > 500`);
    await signOut(client);
    await until("the player to stop", `!s.isPlaying`, 30_000);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await startRecording(client);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const recording = await stopRecording(client);
    const loudest = Math.max(...levelsDb(recording, 50));
    assert.ok(loudest < -70, `the output after sign-out: ${loudest.toFixed(1)} dB`);
  });
});
