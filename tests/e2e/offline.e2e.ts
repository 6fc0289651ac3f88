import assert from "node:assert/strict";
import { it } from "node:test";
import { describeWithClient, runInPage } from "./harness/index.ts";

// A stored song is played the way the page's offline files adapter plays it: the bytes come
// through the asset protocol and reach the media element as a blob: URL (the web view's media
// backend does not load custom schemes itself).
const playStoredSong = `
  const ipc = window.__TARVELLO_IPC__;
  const events = [];
  ipc.on("offline://progress", (payload) => events.push(payload));
  await ipc.invoke("plugin:event|listen", { event: "offline://progress" });
  const file = await ipc.invoke("offline_download", {
    trackId: "e2e/song 1",
    url: "http://127.0.0.1:47831/offline/song/e2e.wav?durationMs=20000&piece=65536",
  });
  const folder = await ipc.invoke("offline_directory");
  const asset = "asset://localhost/" + encodeURIComponent(folder.replaceAll("\\\\", "/") + "/" + file.fileName);

  const part = await fetch(asset, { headers: { Range: "bytes=0-3" } });
  const range = { status: part.status, text: await part.text() };

  const blob = await (await fetch(asset)).blob();
  const audio = new Audio(URL.createObjectURL(blob));
  // By the clock, not by a count of timers that run late on a loaded machine.
  const until = async (check, what) => {
    for (const started = performance.now(); performance.now() - started < 20000; ) {
      if (check()) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error("timed out waiting for " + what + " (currentTime " + audio.currentTime + ", error " + (audio.error && audio.error.message) + ")");
  };
  await audio.play();
  await until(() => audio.currentTime > 0.3, "the song to play");
  const middle = audio.duration / 2;
  // Where the seek landed, read as it lands: the song plays on from there, and a check that
  // looks later (timers run late on a loaded machine) finds it further on.
  let seekedTo = null;
  audio.addEventListener("seeked", () => (seekedTo = audio.currentTime), { once: true });
  audio.currentTime = middle;
  await until(() => seekedTo !== null, "the seek");
  await until(() => audio.currentTime > seekedTo + 0.3, "playing on after the seek");
  const result = { file, blobSize: blob.size, events, range, duration: audio.duration, seekedTo, playing: !audio.paused };
  audio.pause();
  return result;
`;

describeWithClient("offline songs", {}, (suite) => {
  it("downloads a song through the bridge, then plays it from the offline folder and seeks to its middle", async () => {
    const outcome = await runInPage<{
      file: { fileName: string; bytes: number };
      blobSize: number;
      events: { trackId: string; received: number; total: number }[];
      range: { status: number; text: string };
      duration: number;
      seekedTo: number;
      playing: boolean;
    }>(suite.client, playStoredSong, "the stored song downloaded and played through a seek");
    // 20 s of 16-bit mono at 22,050 Hz and its 44-byte header.
    assert.deepEqual(outcome.file, { fileName: "e2e_song_1.audio", bytes: 882_044 });
    assert.equal(outcome.blobSize, 882_044);
    // One event per 256 KiB written at most, never at the start or the end.
    const received = outcome.events.map((event) => event.received);
    assert.ok(received.length >= 1 && received.length <= 3, `events at ${received.join(", ")}`);
    received.forEach((value, i) => assert.ok(value - (received[i - 1] ?? 0) >= 262_144 && value <= 882_044));
    assert.ok(outcome.events.every((event) => event.trackId === "e2e/song 1" && event.total === 882_044));
    assert.deepEqual(outcome.range, { status: 206, text: "RIFF" });
    assert.ok(Math.abs(outcome.duration - 20) < 0.1, `duration ${outcome.duration}`);
    assert.ok(Math.abs(outcome.seekedTo - 10) < 1, `seeked to ${outcome.seekedTo}`);
    assert.equal(outcome.playing, true);
  });
});
