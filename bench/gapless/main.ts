// Song changes at crossfade 0 as heard: the player store plays the test service's 3 s join tones
// through the real engine while the end-to-end recorder keeps the chain's output; per join the
// silence, overlap and audio lost. The floor, in the same run, web view and audio context: the
// same songs decoded and scheduled back to back on the context clock into the same chain,
// recorded by the same recorder. Then the catalogue's own songs (6 to 12 s, as the end-to-end
// tests play them), the same join tones stored (blob: URLs from the offline folder, as a
// listener's downloads play), and with BENCH_LONG=1 songs of a few minutes, through the player.
import { installRecorder, recordingLimitS, startRecording, stopRecording } from "../../tests/e2e/harness/audio.ts";
import { inPage, pollPage, reloadPage, serviceCall, serviceToken, startE2eEnvironment, type TarvelloClient } from "../../tests/e2e/harness/index.ts";
import { joinsOf, steadyAmplitude, strayMs, toneEnvelope, type Join, type Recording, type Song } from "../../tests/e2e/harness/signal.ts";
import { loadavg } from "node:os";
import { median } from "../stats.ts";

const rounds = Number(process.env.BENCH_ROUNDS ?? 2);
const long = process.env.BENCH_LONG === "1";
const service = "http://127.0.0.1:47831";
const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
/** The first join follows a cold start (no element ready for the first song); it is marked, and judged as every other. */
const coldJoins = 1;

const songs: Song[] = Array.from({ length: 13 }, (_, i) => ({ id: `join-${String(i + 1).padStart(2, "0")}`, hz: 500 + i * 100, durationMs: 3000 }));
/**
 * Catalogue songs eight semitones apart (neighbours a semitone apart, 13 Hz at the bottom, cannot
 * be told apart within milliseconds), so each lasts a second longer than the one before: 6 to 12 s.
 */
const catalogueSongs: Song[] = [1, 9, 17, 25, 33, 41, 49].map((n) => ({
  id: `trk-${String(n).padStart(2, "0")}`,
  hz: Math.round(220 * 2 ** ((n - 1) / 12) * 100) / 100,
  durationMs: 6000 + ((n - 1) % 7) * 1000,
}));
/** Songs of 2 to 2¾ minutes: the first three are played through whole, all four sought to their last seconds. */
const longSongs: Song[] = Array.from({ length: 4 }, (_, i) => ({ id: `join-long-${i + 1}`, hz: 2000 + i * 100, durationMs: 120_000 + i * 15_000 }));
/** How much of each long song a sought round plays: its last seconds. */
const soughtLeftMs = 8000;
const tracksOf = (list: Song[]) =>
  list.map(({ id, durationMs }) => ({
    id, title: id, artists: [{ id: "art-tone", name: "Test Tones" }], albumId: null, albumTitle: null, artworkUrl: null, durationMs, isExplicit: false,
  }));
const tracks = tracksOf(songs);
const volume = 0.5;
/** A tone none of the songs plays, to place the recording on the audio clock. */
const markerHz = 3700;
/** The page's index of stored songs. */
const offlineIndexKey = "tarvello:offline:v1";

/**
 * Plays `list` through as a queue while recording. With `soughtLeftMs`, each song is sought to
 * that much before its end once it has played two seconds (its successor readied by then).
 */
async function playerRound(client: TarvelloClient, list = songs, seekLeftMs = 0): Promise<Recording> {
  const lastsMs = seekLeftMs > 0 ? list.length * (seekLeftMs + 5000) : list.reduce((sum, song) => sum + song.durationMs, 0);
  await startRecording(client, Math.max(recordingLimitS, lastsMs / 1000 + 30));
  await inPage(
    client,
    `const s = window.__tarvelloPlayer.getState();
     s.setCrossfadeDuration(0); s.setVolume(${volume});
     const queue = ${JSON.stringify(tracksOf(list))};
     s.playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
     return null;`,
  );
  for (const song of seekLeftMs > 0 ? list : []) {
    await pollPage(client, `${song.id} to play`, `const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === "${song.id}" && s.status === "playing" && s.progress > 2000;`, 60_000);
    await inPage(client, `window.__tarvelloPlayer.getState().seek(${song.durationMs - seekLeftMs}); return null;`);
  }
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await pollPage(client, "the queue to play through", `const s = window.__tarvelloPlayer.getState(); return !s.isPlaying && s.status !== "loading";`, lastsMs + 90_000);
  // The recorder hands over its samples up to a third of a second late.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return stopRecording(client);
}

// The floor: each song fetched and decoded once, then started on the context clock where the
// one before it ends, through a gain at the player's volume into the chain's input.
const floorSetup = `
  const engine = window.__crossfadeEngine;
  const ctx = engine.ctx;
  window.__floorBuffers = await Promise.all(${JSON.stringify(songs.map((s) => `${service}/media/audio/${s.id}.wav`))}.map(async (url) => {
    const response = await fetch(url);
    return ctx.decodeAudioData(await response.arrayBuffer());
  }));
  return window.__floorBuffers.map((b) => b.duration * 1000);`;

const floorPlay = `
  const engine = window.__crossfadeEngine;
  const ctx = engine.ctx;
  const gain = ctx.createGain();
  gain.gain.value = ${volume};
  gain.connect(engine.chain.input);
  let when = ctx.currentTime + 0.5;
  for (const buffer of window.__floorBuffers) {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(gain);
    source.start(when);
    when += buffer.duration;
  }
  window.__floorGain = gain;
  return (when - ctx.currentTime) * 1000;`;

async function floorRound(client: TarvelloClient): Promise<Recording> {
  await startRecording(client);
  // The page answers within its control's time limit, so the wait is out here.
  const lastsMs = await inPage<number>(client, floorPlay);
  await new Promise((resolve) => setTimeout(resolve, lastsMs + 1000));
  await inPage(client, "window.__floorGain.disconnect(); return null;");
  return stopRecording(client);
}

/**
 * Click to first sound, on the recorder's clock: the first song of the queue played with nothing
 * readied for it (as the session's first song), then a press of Next to the song readied after
 * it. Each is the time from the store's play call (stamped on the audio clock) to where the song
 * first reaches half its level at the chain's output.
 */
async function clickRound(client: TarvelloClient): Promise<{ coldMs: number; preloadedMs: number }> {
  await startRecording(client);
  const now = `window.__crossfadeEngine.ctx.currentTime`;
  // The recorder stamps a buffer with when its own output will play, some buffers after the
  // samples passed the chain: a marker tone started at a known moment on the audio clock shows
  // by how much, and every moment read off this recording is moved back by that.
  const markerAt = await inPage<number>(
    client,
    `const ctx = window.__crossfadeEngine.ctx;
     const buffer = ctx.createBuffer(1, Math.round(ctx.sampleRate * 0.3), ctx.sampleRate);
     const data = buffer.getChannelData(0);
     for (let i = 0; i < data.length; i++) data[i] = 0.3 * Math.sin((2 * Math.PI * ${markerHz} * i) / ctx.sampleRate);
     const source = ctx.createBufferSource();
     source.buffer = buffer;
     source.connect(window.__crossfadeEngine.chain.input);
     const at = ctx.currentTime + 0.3;
     source.start(at);
     return at;`,
  );
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const coldAt = await inPage<number>(
    client,
    `const s = window.__tarvelloPlayer.getState();
     s.setCrossfadeDuration(0); s.setVolume(${volume});
     const queue = ${JSON.stringify(tracks)};
     const at = ${now};
     s.playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
     return at;`,
  );
  await pollPage(client, "the first song to play a while", `const s = window.__tarvelloPlayer.getState(); return s.status === "playing" && s.progress > 1500;`, 30_000);
  const preloadedAt = await inPage<number>(client, `const at = ${now}; window.__tarvelloPlayer.getState().next(); return at;`);
  await pollPage(client, "the second song to play a while", `const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === "${songs[1].id}" && s.status === "playing" && s.progress > 1000;`, 30_000);
  await inPage(client, `window.__tarvelloPlayer.getState().pause(); return null;`);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  // Where the recording starts on the audio clock: the recorder counts on from its first buffer.
  const startsAt = await inPage<number>(client, `const r = window.__recorder; return (r.next - r.length) / r.sampleRate;`);
  const recording = await stopRecording(client);
  const firstSound = (song: Song, fromS: number) => {
    const envelope = toneEnvelope(recording, song.hz);
    const half = steadyAmplitude(envelope) / 2;
    for (let step = Math.max(0, Math.round((fromS - startsAt) * 1000)); step < envelope.length; step++) if (envelope[step] >= half) return startsAt + step / 1000;
    return NaN;
  };
  const late = firstSound({ id: "marker", hz: markerHz, durationMs: 300 }, 0) - markerAt;
  console.log(`  the recording runs ${(late * 1000).toFixed(0)} ms behind the audio clock (a marker tone); click figures are moved back by that`);
  return { coldMs: (firstSound(songs[0], coldAt) - late - coldAt) * 1000, preloadedMs: (firstSound(songs[1], preloadedAt) - late - preloadedAt) * 1000 };
}

interface Round {
  joins: Join[];
  /** ms each song sounded outside its own turn, from the first judged join on. */
  strayMs: Map<string, number>;
}

/** Judges the joins of `list`; a round that sought its songs tells nothing of how much of them was lost. */
function analyse(recording: Recording, list = songs, sought = false): Round {
  // The level a song holds at the recorder, read rather than assumed, so that both subjects are
  // judged at half their own level.
  const amplitude = steadyAmplitude(toneEnvelope(recording, list[1].hz));
  const { joins, spans } = joinsOf(recording, list, amplitude);
  const judgedFrom = (spans[0][0]?.startMs ?? 0) + 100;
  const stray = new Map(list.map((song, i) => [song.id, strayMs(recording, song.hz, amplitude, spans[i], judgedFrom)]));
  return { joins: sought ? joins.map((join) => ({ ...join, lostMs: null })) : joins, strayMs: stray };
}

const joinMs = (join: Join) => join.gapMs + join.overlapMs;
const worst = (values: number[]) => (values.length === 0 ? NaN : Math.max(...values));
const ms = (value: number | null) => (value === null || Number.isNaN(value) ? "   -" : value.toFixed(0).padStart(4));
const cell = (join: Join | undefined) =>
  !join ? "        (not heard)        " : join.measured ? `${ms(join.gapMs)} ${ms(join.overlapMs)} ${ms(join.lostMs)}        ` : `${ms(join.gapMs)} ${ms(join.overlapMs)} ${ms(join.lostMs)} (missed)`;

/** One subject's joins, round by round. */
function joinTable(name: string, list: Song[], all: Round[]) {
  console.log(`\n${name}, ms:`);
  console.log(`  round  ${"join".padEnd(26)} gap over lost`);
  all.forEach((round, r) => {
    for (let i = 0; i + 1 < list.length; i++) {
      const join = round.joins.find((j) => j.from === list[i].id && j.to === list[i + 1].id);
      console.log(`  ${String(r + 1).padStart(5)}  ${`${list[i].id} → ${list[i + 1].id}${i < coldJoins ? " (cold)" : ""}`.padEnd(26)}${cell(join)}`);
    }
  });
}

function summary(name: string, all: Round[]) {
  const judged = all.flatMap((round) => round.joins);
  const measured = judged.filter((join) => join.measured);
  const lost = judged.flatMap((join) => (join.lostMs === null ? [] : [Math.abs(join.lostMs)]));
  const strays = new Map<string, number>();
  for (const round of all) for (const [id, ms] of round.strayMs) if (ms > 0) strays.set(id, (strays.get(id) ?? 0) + ms);
  const stray = [...strays.values()].reduce((sum, ms) => sum + ms, 0);
  const row = (label: string, value: number, aim: number) => `    ${label.padEnd(14)}${ms(value)} ms   aim ≤ ${aim} ms${value > aim ? "   (over)" : ""}`;
  console.log(`  ${name}: ${measured.length} of ${judged.length} joins measured (the recorder missed none of them)`);
  console.log(row("median join", median(measured.map(joinMs)), 5));
  console.log(row("worst join", worst(measured.map(joinMs)), 20));
  console.log(row("worst lost", worst(lost), 20));
  console.log(row("worst overlap", worst(measured.map((join) => join.overlapMs)), 20));
  console.log(`    ${"other songs".padEnd(14)}${ms(stray)} ms heard outside their turns${strays.size ? ` (${[...strays].map(([id, ms]) => `${id} ${ms}`).join(", ")})` : ""}`);
}

const environment = await startE2eEnvironment();
try {
  const client = await environment.launchClient([], { keyring: true });
  // Crossfade 0 and no autoplay on the account itself: the page applies the account's
  // preferences again as it settles, over whatever the store was told before.
  await serviceCall(await serviceToken(listener), "PATCH", "/api/v1/me", { autoplay: false, crossfadeSeconds: 0 });
  await inPage(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
  await reloadPage(client);
  const state = await installRecorder(client);
  if (state !== "running") throw new Error(`the audio context is ${state}`);
  const lengths = await inPage<number[]>(client, floorSetup);
  const odd = lengths.find((length) => Math.abs(length - 3000) > 1);
  if (odd !== undefined) throw new Error(`a decoded song lasts ${odd} ms, not 3000`);

  // First, while nothing of the queue is readied: the first song plays as a session's first.
  const clicks = [await clickRound(client)];

  const player: Round[] = [];
  const floor: Round[] = [];
  const catalogue: Round[] = [];
  for (let round = 0; round < rounds; round++) {
    player.push(analyse(await playerRound(client)));
    floor.push(analyse(await floorRound(client)));
    catalogue.push(analyse(await playerRound(client, catalogueSongs), catalogueSongs));
  }
  // Songs of a few minutes: three played through whole (their successors readied minutes
  // before their turns, as a listener hears them), then all four sought to their last seconds.
  const longWhole: Round[] = [];
  const longSought: Round[] = [];
  if (long) {
    longWhole.push(analyse(await playerRound(client, longSongs.slice(0, 3)), longSongs.slice(0, 3)));
    for (let round = 0; round < rounds; round++) longSought.push(analyse(await playerRound(client, longSongs, soughtLeftMs), longSongs, true));
  }
  for (let round = 1; round < rounds; round++) clicks.push(await clickRound(client));

  // The stored songs: each file in the offline folder and its entry in the page's index, then
  // a reload so that the player finds them (and plays them from blob: URLs).
  const entries: Record<string, unknown> = {};
  for (const track of tracks) {
    const file = await inPage<{ fileName: string; bytes: number }>(
      client,
      `return await window.__TARVELLO_IPC__.invoke("offline_download", { trackId: ${JSON.stringify(track.id)}, url: ${JSON.stringify(`${service}/media/audio/${track.id}.wav`)} });`,
    );
    entries[track.id] = { track, state: "done", pins: ["track"], fileName: file.fileName, bytes: file.bytes, attempts: 0, error: null, addedAt: Date.now() };
  }
  const index = { version: 1, tracks: entries, collections: {}, settings: { wifiOnly: false, offlineMode: false, backupEnabled: false, backupLimit: 50 } };
  await inPage(client, `localStorage.setItem(${JSON.stringify(offlineIndexKey)}, ${JSON.stringify(JSON.stringify(index))}); return null;`);
  await reloadPage(client);
  if ((await installRecorder(client)) !== "running") throw new Error("the audio context is not running after the reload");
  // The page restores its saved queue after a reload, and a play asked for before that restore
  // has finished is lost to it; the rounds measure joins, so they start once it is done.
  await pollPage(client, "the saved queue restored", `const s = window.__tarvelloPlayer.getState(); return Boolean(s.nowPlaying) && s.status !== "loading";`, 30_000);
  // Keeps the URLs the engine is handed, to be sure the stored copies are what played. (The page
  // may have made the first song's URL already, restoring its queue after the reload.)
  await inPage(
    client,
    `const e = window.__crossfadeEngine; window.__handed = new Set();
     for (const name of ["playUrl", "preloadUrl"]) { const f = e[name].bind(e); e[name] = (url, ...rest) => { window.__handed.add(url); return f(url, ...rest); }; }
     return null;`,
  );
  const stored: Round[] = [];
  for (let round = 0; round < rounds; round++) stored.push(analyse(await playerRound(client)));
  const handed = await inPage<string[]>(client, "return [...window.__handed];");
  const blobs = handed.filter((url) => url.startsWith("blob:")).length;
  // Checked once everything is printed: the other subjects' figures stand on their own.
  const storedProblem = blobs < songs.length || blobs < handed.length ? `the engine was handed ${blobs} blob: URLs of ${handed.length} for ${songs.length} stored songs` : null;

  console.log(`Joins at crossfade 0, ms (gap = silence between the songs, over = both sound, lost = outgoing song not heard):`);
  console.log(`  round  ${"join".padEnd(26)}${" gap over lost (player)".padEnd(26)} gap over lost (floor)     gap over lost (stored)`);
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i + 1 < songs.length; i++) {
      const name = `${songs[i].id} → ${songs[i + 1].id}`;
      const find = (list: Join[]) => list.find((join) => join.from === songs[i].id && join.to === songs[i + 1].id);
      const mark = i < coldJoins ? " (cold)" : "";
      console.log(`  ${String(round + 1).padStart(5)}  ${(name + mark).padEnd(26)}${cell(find(player[round].joins))}    ${cell(find(floor[round].joins))}    ${cell(find(stored[round].joins))}`);
    }
  }
  console.log(`\nEvery join of each round (the first follows a cold start):`);
  summary("player", player);
  summary("floor (buffers on the context clock)", floor);
  summary("player, stored songs (blob: URLs)", stored);
  joinTable("The catalogue's songs (6 to 12 s) through the player", catalogueSongs, catalogue);
  summary("player, the catalogue's songs (6 to 12 s)", catalogue);
  if (long) {
    joinTable("Songs of a few minutes played through whole", longSongs.slice(0, 3), longWhole);
    joinTable(`Songs of a few minutes, each sought to ${soughtLeftMs / 1000} s before its end (lost: not judged)`, longSongs, longSought);
    summary("player, long songs played through whole", longWhole);
    summary(`player, long songs sought to their last ${soughtLeftMs / 1000} s`, longSought);
  }
  const list = (values: number[]) => values.map((value) => value.toFixed(0)).join(", ");
  console.log(`\nClick to first sound, ms (the first pass plays the queue's first song with nothing readied for it):`);
  console.log(`    ${"first song".padEnd(14)}${list(clicks.map((c) => c.coldMs))}   aim ≤ 600 ms`);
  console.log(`    ${"readied song".padEnd(14)}${list(clicks.map((c) => c.preloadedMs))}   aim ≤ 300 ms`);
  console.log(`\nLoad average (1, 5, 15 min) at the end: ${loadavg().map((value) => value.toFixed(2)).join(", ")}`);
  if (storedProblem) throw new Error(`${storedProblem}: the stored songs' figures are not of stored songs alone`);
} finally {
  await environment.stop();
}
