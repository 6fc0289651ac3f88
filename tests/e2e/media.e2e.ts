import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { it } from "node:test";
import { type TarvelloClient, describeWithClient, untilInPage } from "./harness/index.ts";

const run = promisify(execFile);

// playerctl on the client's own session bus.
async function playerctl(client: TarvelloClient, ...args: string[]): Promise<string> {
  const { stdout } = await run("playerctl", args, { env: client.env, timeout: 10_000 });
  return stdout.trim();
}

describeWithClient("system media controls", {}, (suite) => {
  it("shows what the page reported and sends play-pause back to the page", async () => {
    await suite.client.evalInPage(`
      window.__mediaCommands = [];
      window.__TARVELLO_IPC__.on("tarvello://media-command", (payload) => window.__mediaCommands.push(payload));
      return await window.__TARVELLO_IPC__.invoke("media_update", { playing: {
        title: "Night Drive", artist: "Aurora Lane, Kestrel", album: "Coastline", artworkUrl: null,
        isPlaying: true, positionMs: 1000, durationMs: 215000 } });`);
    const shown = await playerctl(suite.client, "-p", "tarvello", "metadata", "--format", "{{title}}|{{artist}}|{{album}}|{{status}}");
    assert.equal(shown, "Night Drive|Aurora Lane, Kestrel|Coastline|Playing");

    await playerctl(suite.client, "-p", "tarvello", "play-pause");
    const commands = await untilInPage(suite.client, "window.__mediaCommands.length > 0 && window.__mediaCommands", "the page to get the media command");
    assert.deepEqual(commands, [{ action: "toggle" }]);
  });

  // WebKitGTK would publish a player of its own ("<application id>.Sandboxed.instance-<pid>") for
  // audio the page plays; the host keeps its web processes off the session bus so that only the
  // host's player answers the media keys.
  it("is the only player on the bus while the page plays audio", async () => {
    // A second of a quiet tone, played by the web view itself.
    const playing = await suite.client.evalInPage(`
      const rate = 8000, samples = rate;
      const view = new DataView(new ArrayBuffer(44 + samples));
      const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
      text(0, "RIFF"); view.setUint32(4, 36 + samples, true); text(8, "WAVEfmt ");
      view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
      view.setUint32(24, rate, true); view.setUint32(28, rate, true); view.setUint16(32, 1, true);
      view.setUint16(34, 8, true); text(36, "data"); view.setUint32(40, samples, true);
      for (let i = 0; i < samples; i++) view.setUint8(44 + i, 128 + Math.round(20 * Math.sin(i / 4)));
      const audio = new Audio(URL.createObjectURL(new Blob([view.buffer], { type: "audio/wav" })));
      audio.loop = true;
      window.__tone = audio;
      try { await audio.play(); } catch (error) { return String(error); }
      await new Promise((r) => setTimeout(r, 1500));
      return !audio.paused;`);
    assert.equal(playing, true);
    const players = (await playerctl(suite.client, "-l")).split("\n").filter(Boolean);
    assert.deepEqual(players, ["tarvello"]);
  });
});
