import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";
import { installTap, pitch, pitchOf, sounds, toneSong } from "./harness/audio.ts";
import {
  clickTrayMenu,
  hasDbusmock,
  inPage,
  recoverAfterFailedCases,
  reloadPage,
  startE2eEnvironment,
  startTrayWatcher,
  untilInPage,
  type E2eEnvironment,
  type TarvelloClient,
  type TrayWatcher,
} from "./harness/index.ts";
import { withTimeout } from "./harness/processes.ts";

// Playback end to end in the real host: the audio provider plays a queue of test-service
// tones (each song's pitch tells which one sounds), seeks, advances at each end, on the tray
// menu's "Next" and on the system's "next", and the host's media player shows the track the
// page reported. The queue comes back after a reload and after the app itself restarts, and a
// song the download manager stored plays with the service gone.

const run = promisify(execFile);
const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };

async function playerctl(client: TarvelloClient, ...args: string[]): Promise<string> {
  const { stdout } = await run("playerctl", ["-p", "tarvello", ...args], { env: client.env, timeout: 10_000 });
  return stdout.trim();
}

describe("playback through the audio provider", { skip: !hasDbusmock && "python3-dbusmock (the tray's panel) is not installed" }, () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let tray: TrayWatcher | undefined;
  let accessToken: string;

  const now = () =>
    inPage<{ id: string | null; status: string; progress: number }>(
      client,
      `const s = window.__tarvelloPlayer.getState(); return { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress };`,
    );
  const waitFor = (id: string) =>
    untilInPage(client, `(() => { const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === ${JSON.stringify(id)} && s.status === "playing" && s.progress > 200 && s; })()`, `${id} to play`);
  const assertPitch = async (n: number) => {
    const heard = await pitch(client);
    assert.ok(sounds(heard, n), `song ${n} should sound at ${pitchOf(n)} Hz: ${JSON.stringify(heard)}`);
  };

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    const signedIn = await inPage<{ accessToken: string }>(client, `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)});`);
    accessToken = signedIn.accessToken;
    await reloadPage(client);
    assert.equal(await installTap(client), "running");
  });

  after(async () => {
    await tray?.stop();
    await environment?.stop();
  });
  recoverAfterFailedCases((loaded) => installTap(loaded));

  // The queue as the player holds it once a restored song is loaded (paused at its position).
  const restoredQueue = () =>
    untilInPage<{ ids: string[]; index: number; id: string | null; progress: number }>(
      client,
      `(() => {
         const s = window.__tarvelloPlayer?.getState();
         return s?.nowPlaying && s.progress > 0 && { ids: s.queue.map((item) => item.track.id), index: s.queueIndex, id: s.nowPlaying.id, progress: s.progress };
       })()`,
      "a restored song loaded at its position",
    );
  const playedQueue = { ids: ["trk-01", "trk-02", "trk-03", "trk-04"], index: 3, id: "trk-04" };
  /**
   * The first case's queue at its last song, songs 1 and 2 each heard long enough for the
   * service to log a play: played here, and paused, when that case did not get so far.
   */
  const theQueuePlayed = async () => {
    const held = await inPage<string>(client, `const s = window.__tarvelloPlayer.getState(); return s.queue.map((item) => item.track.id).join() + "@" + s.queueIndex;`);
    if (held === `${playedQueue.ids.join()}@${playedQueue.index}`) return;
    const queue = [toneSong(1), toneSong(2), toneSong(3), toneSong(4)];
    await inPage(client, `window.__tarvelloPlayer.getState().playTrack(${JSON.stringify(queue[0])}, { contextTracks: ${JSON.stringify(queue)}, context: { type: "queue", id: null, label: null } }); return null;`);
    for (const song of queue.slice(0, 3)) {
      await untilInPage(client, `(() => { const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === ${JSON.stringify(song.id)} && s.status === "playing" && s.progress > 2500; })()`, `${song.id} to play a while`);
      await inPage(client, "window.__tarvelloPlayer.getState().next(); return null;");
    }
    await waitFor("trk-04");
    await inPage(client, "window.__tarvelloPlayer.getState().pause(); return null;");
    await untilInPage(client, `window.__tarvelloPlayer.getState().status === "paused"`, "the pause");
  };

  it("plays a queue through, seeks, and follows the tray's and the system's next", async () => {
    tray = await startTrayWatcher(client);
    const queue = [toneSong(1), toneSong(2), toneSong(3), toneSong(4)];
    await inPage(
      client,
      `const queue = ${JSON.stringify(queue)};
       window.__tarvelloPlayer.getState().playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    await waitFor("trk-01");
    await assertPitch(1);
    const shown = await playerctl(client, "metadata", "--format", "{{title}}|{{artist}}|{{status}}");
    assert.equal(shown, "Tone 1|Test Tones|Playing");

    // The panel sends "clicked" for the menu's "Next" entry.
    await clickTrayMenu(client, tray, "Next");
    await waitFor("trk-02");
    await assertPitch(2);

    await inPage(client, "window.__tarvelloPlayer.getState().seek(5000); return null;");
    const sought = await untilInPage<number>(client, "window.__crossfadeEngine.getActiveAudio().currentTime >= 5 && window.__crossfadeEngine.getActiveAudio().currentTime", "the seek");
    assert.ok(sought >= 5);

    // Song 2 lasts 7 s: from 5 s it ends soon, and the queue moves on by itself.
    await waitFor("trk-03");
    await assertPitch(3);
    assert.equal(await playerctl(client, "metadata", "--format", "{{title}}"), "Tone 3");

    await playerctl(client, "next");
    await waitFor("trk-04");
    await assertPitch(4);
    assert.equal((await now()).id, "trk-04");
  });

  it("logs the songs played at the service and restores the queue and position after a restart of the page", async () => {
    await theQueuePlayed();
    // Songs 1 (skipped after a few seconds by the tray's "Next") and 2 (played to its end) were played
    // for more than a second: their final play logs are the service's recent plays.
    const recent = async () => {
      const answer = await fetch(`${environment.service.url.replace(/\/$/, "")}/api/v1/home/recently-played`, {
        headers: { authorization: `Bearer ${accessToken}` },
      });
      return ((await answer.json()) as { recentlyPlayed: { id: string }[] }).recentlyPlayed.map((track) => track.id);
    };
    for (let i = 0; i < 100 && !(await recent()).includes("trk-02"); i++) await new Promise((resolve) => setTimeout(resolve, 100));
    const played = await recent();
    assert.ok(played.includes("trk-01") && played.includes("trk-02"), `recent plays: ${JSON.stringify(played)}`);

    await inPage(client, "const s = window.__tarvelloPlayer.getState(); s.seek(2000); s.pause(); return null;");
    await untilInPage(client, `window.__tarvelloPlayer.getState().status === "paused" && window.__crossfadeEngine.getActiveAudio().currentTime < 3`, "the pause");
    await reloadPage(client);
    // The restored song waits paused at its saved position (the shell does not start it).
    const restored = await restoredQueue();
    assert.deepEqual({ ids: restored.ids, index: restored.index, id: restored.id }, playedQueue, JSON.stringify(restored));
    assert.ok(Math.abs(restored.progress - 2000) < 1000, `restored at ${restored.progress} ms`);
  });

  it("restores the queue and position after the app itself quits and starts again", async () => {
    await theQueuePlayed();
    tray ??= await startTrayWatcher(client);
    // The song the page restored has its metadata, so the restore's own seek to the saved
    // position is behind us, and its "ready" does not come after the pause below.
    await untilInPage(client, "(window.__crossfadeEngine.getActiveAudio()?.readyState ?? 0) >= 1", "the restored song's metadata");
    // Paused, as the case before leaves the player (it may have failed before its pause).
    await inPage(client, "window.__tarvelloPlayer.getState().pause(); return null;");
    await untilInPage(client, `window.__tarvelloPlayer.getState().status === "paused"`, "the pause");
    await inPage(client, "window.__tarvelloPlayer.getState().seek(3000); return null;");
    await untilInPage(client, "Math.abs(window.__tarvelloPlayer.getState().progress - 3000) < 500", "the seek while paused");
    const firstPid = client.pid;
    // Quit as the user does, from the tray's menu: the page is told first and keeps the queue.
    assert.ok(tray, "the tray watcher runs");
    await clickTrayMenu(client, tray, "Quit Tarvello");
    assert.equal(await withTimeout(client.exited, 15_000, "the client to quit from the tray"), 0);
    await client.relaunch();
    assert.notEqual(client.pid, firstPid, "a new process runs");
    // The session comes back from the keyring and the player from the remembered queue.
    const restored = await restoredQueue();
    assert.deepEqual({ ids: restored.ids, index: restored.index, id: restored.id }, playedQueue, JSON.stringify(restored));
    assert.ok(Math.abs(restored.progress - 3000) < 1000, `restored at ${restored.progress} ms`);
    assert.equal(await playerctl(client, "metadata", "--format", "{{title}}"), "Tone 4");
  });

  // Last: it stops the test service.
  it("plays a song the download manager stored, from its file, with the service stopped", async () => {
    const track = toneSong(5);
    // The page's own download manager fetches the song through the service's offline source
    // and records it in its index, as the download button does.
    await untilInPage(client, `typeof window.__tarvelloDownloads === "function"`, "the download manager");
    await inPage(client, `window.__tarvelloDownloads().downloadTracks([${JSON.stringify(track)}]); return null;`);
    const stored = await untilInPage<{ state: string; fileName: string; bytes: number }>(client, `(() => { const entry = window.__tarvelloDownloads().store.getState().index.tracks[${JSON.stringify(track.id)}]; return entry?.state === "done" && entry; })()`, "the download");
    assert.ok(stored.bytes > 0 && stored.fileName, JSON.stringify(stored));
    assert.equal(await installTap(client), "running");
    await environment.service.stop();

    await inPage(
      client,
      `window.__tarvelloPlayer.getState().playTrack(${JSON.stringify(track)}, { contextTracks: [${JSON.stringify(track)}], context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    await untilInPage(
      client,
      `(() => {
         const s = window.__tarvelloPlayer.getState();
         return s.nowPlaying?.id === ${JSON.stringify(track.id)} && s.status === "playing" && s.progress > 200;
       })()`,
      "the stored song to play",
    ).catch(() => undefined); // on a timeout, the checks below tell what the player reached instead
    const state = await inPage<{ id: string | null; status: string; progress: number; error: unknown; src: string }>(
      client,
      `const s = window.__tarvelloPlayer.getState();
       return { id: s.nowPlaying?.id ?? null, status: s.status, progress: s.progress, error: s.error ?? null, src: window.__crossfadeEngine.getActiveAudio()?.src ?? "" };`,
    );
    assert.deepEqual({ id: state.id, status: state.status }, { id: track.id, status: "playing" }, JSON.stringify(state));
    assert.match(state.src, /^blob:/);
    await assertPitch(5);
  });
});
