import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { it } from "node:test";
import { toneSong } from "./harness/audio.ts";
import { type TarvelloClient, accounts, clickIn, describeWithClient, inPage, signIn, until, untilInPage } from "./harness/index.ts";

const run = promisify(execFile);

// playerctl on the client's own session bus.
async function playerctl(client: TarvelloClient, ...args: string[]): Promise<string> {
  const { stdout } = await run("playerctl", args, { env: client.env, timeout: 10_000 });
  return stdout.trim();
}

// The player's Metadata as a desktop peer reads it: each key with its value. (playerctl answers
// nothing at all for a player without a track.)
async function mprisMetadata(client: TarvelloClient): Promise<Record<string, unknown>> {
  const { stdout } = await run(
    "busctl",
    ["--user", "--json=short", "get-property", "org.mpris.MediaPlayer2.tarvello", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "Metadata"],
    { env: client.env, timeout: 10_000 },
  );
  const entries = (JSON.parse(stdout) as { data: Record<string, { data: unknown }> }).data;
  return Object.fromEntries(Object.entries(entries).map(([key, value]) => [key, value.data]));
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

  // Whoever sits at the computer next sees the system's controls (a desktop widget, the lock
  // screen): nothing of the account that logged out may stay there.
  it("shows nothing of the last account's song after the account menu's Log out", async () => {
    const client = suite.client;
    await signIn(client, accounts.listener);
    const song = toneSong(3);
    await inPage(
      client,
      `window.__tarvelloPlayer.getState().playTrack(${JSON.stringify(song)}, { contextTracks: [${JSON.stringify(song)}], context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    await until("the song on the system's controls", async () => {
      const shown = await mprisMetadata(client);
      return shown["xesam:title"] === "Tone 3" && JSON.stringify(shown["xesam:artist"]) === '["Test Tones"]';
    });

    await clickIn(client, 'button[aria-label="Account menu"]');
    await untilInPage(
      client,
      `(() => { const item = [...document.querySelectorAll('[role="menuitem"]')].find((e) => e.textContent.trim() === "Log out"); item?.click(); return !!item; })()`,
      "the account menu's Log out",
    );
    await untilInPage(client, `!!document.querySelector('input[name="email"]')`, "the sign-in form");
    const forgotten = (shown: Record<string, unknown>) => Object.keys(shown).every((key) => key === "mpris:trackid");
    await until("the system's controls to forget the song", async () => forgotten(await mprisMetadata(client))).catch(async (error: Error) =>
      assert.fail(`${error.message}; they show ${JSON.stringify(await mprisMetadata(client))}`),
    );
    assert.equal((await mprisMetadata(client))["mpris:trackid"], "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    assert.equal(await playerctl(client, "-p", "tarvello", "status"), "Stopped");
  });
});
