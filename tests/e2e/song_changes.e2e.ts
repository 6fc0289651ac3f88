import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { installRecorder, startRecording, stopRecording } from "./harness/audio.ts";
import { inPage, pollPage, reloadPage, serviceCall, serviceToken, startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";
import { joinsOf, levelsDb, spansAbove, steadyAmplitude, strayMs, toneEnvelope, type Recording, type Song } from "./harness/signal.ts";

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

describe("song changes as heard", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;

  const player = (body: string) => inPage(client, `const s = window.__tarvelloPlayer.getState(); ${body}; return null;`);
  const play = (tracks: { track: unknown }[], crossfadeMs: number) =>
    player(
      `s.setCrossfadeDuration(${crossfadeMs}); s.setVolume(${volume});
       const queue = ${JSON.stringify(tracks.map((t) => t.track))};
       s.playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } })`,
    );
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
    // Without autoplay the queue stops after its last song, as the cases here need.
    await serviceCall(await serviceToken(listener), "PATCH", "/api/v1/me", { autoplay: false });
    await inPage(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
    await reloadPage(client);
    assert.equal(await installRecorder(client), "running");
  });

  after(async () => {
    await environment?.stop();
  });

  it("joins ten songs at crossfade 0 with nothing lost, doubled or leaked", async () => {
    // The first song starts from nothing and the second is made ready while the first starts,
    // so their clocks are less sure; the ten joins judged are those after them.
    const songs = Array.from({ length: 13 }, (_, i) => joinTone(i + 1));
    await startRecording(client);
    await play(songs, 0);
    await untilStopped(60_000);
    const recording = await stopRecording(client);
    const amplitude = 0.3 * volume;
    const { joins: all, spans } = joinsOf(recording, songs.map((s) => s.song), amplitude);
    const joins = all.slice(2);
    const report = JSON.stringify({ joins: all, dropouts: recording.dropouts });
    assert.equal(joins.length, 10, `every join heard: ${report}`);
    // A busy machine makes the recorder miss a moment now and then; a join it missed tells
    // nothing, but most must be heard.
    const measured = joins.filter((join) => join.measured);
    assert.ok(measured.length >= joins.length / 2, `the recorder missed too much: ${report}`);
    for (const join of measured) assert.ok(join.gapMs <= 20 && join.overlapMs <= 20, `join ${join.from} → ${join.to}: ${report}`);
    for (const join of joins) assert.ok(join.lostMs === null || Math.abs(join.lostMs) <= 20, `${join.from} heard whole: ${report}`);
    // Nothing of another song sounds outside its own turn (the song after next above all),
    // from the first judged join on.
    const judgedFrom = spans[2][0].startMs + 100;
    for (const [i, { song }] of songs.entries()) {
      const stray = strayMs(recording, song.hz, amplitude, spans[i], judgedFrom);
      assert.ok(stray === 0, `${song.id} sounds ${stray} ms outside its turn: ${report}`);
    }
    // The last song plays to its end too.
    const last = spans[12].reduce((sum, span) => sum + span.endMs - span.startMs, 0);
    assert.ok(Math.abs(3000 - 10 - last) <= 20, `the last song sounded ${last} ms: ${report}`);
  });
});
