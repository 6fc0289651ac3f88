import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { PNG } from "pngjs";
import { parseRange } from "../src/media.ts";
import { rawGet, useService } from "./helpers.ts";

const service = useService();

/** Dominant frequency of a mono 16-bit WAV, from its zero crossings. */
function frequencyOf(wav: Buffer): number {
  const rate = wav.readUInt32LE(24);
  const samples = (wav.length - 44) / 2;
  let crossings = 0;
  for (let i = 1; i < samples; i++) {
    const a = wav.readInt16LE(44 + (i - 1) * 2);
    const b = wav.readInt16LE(44 + i * 2);
    if (a < 0 && b >= 0) crossings += 1;
  }
  return crossings / (samples / rate);
}

describe("audio streams", () => {
  it("serves a WAV tone per track whose pitch and length tell tracks apart", async () => {
    const one = await rawGet(`${service().url}/media/audio/trk-01.wav`, { origin: "app://localhost" });
    const two = await rawGet(`${service().url}/media/audio/trk-13.wav`);
    assert.equal(one.status, 200);
    assert.equal(one.headers["content-type"], "audio/wav");
    assert.equal(one.headers["accept-ranges"], "bytes");
    assert.equal(one.headers["access-control-allow-origin"], "app://localhost");
    assert.equal(one.body.subarray(0, 4).toString(), "RIFF");
    assert.equal((one.body.length - 44) / 2 / one.body.readUInt32LE(24), 6); // trk-01 lasts 6 s
    assert.ok(Math.abs(frequencyOf(one.body) - 220) < 3);
    assert.ok(Math.abs(frequencyOf(two.body) - 440) < 5); // twelve semitones up
  });

  it("serves a ladder whose pitch rises a step every rung, each ladder on from the one before", async () => {
    const rungs = await Promise.all(
      [1, 2].map(async (n) => {
        const wav = (await rawGet(`${service().url}/media/audio/ladder-${n}.wav`)).body;
        const rate = wav.readUInt32LE(24);
        const rungBytes = (rate / 2) * 2;
        assert.equal((wav.length - 44) / 2 / rate, 12);
        // The first, second and last rungs of 500 ms.
        return [0, 1, 23].map((rung) => Math.round(frequencyOf(Buffer.concat([wav.subarray(0, 44), wav.subarray(44 + rung * rungBytes, 44 + (rung + 1) * rungBytes)]))));
      }),
    );
    for (const [heard, expected] of rungs.flat().map((hz, i) => [hz, [400, 460, 1780, 1840, 1900, 3220][i]])) assert.ok(Math.abs(heard - expected) <= 4, `${heard} Hz, not ${expected}`);
  });

  it("answers byte ranges", async () => {
    const whole = await rawGet(`${service().url}/media/audio/trk-02.wav`);
    const size = whole.body.length;
    // [range header, first byte, last byte]; null bytes mean the range lies outside the body.
    const cases: [string, number | null, number | null][] = [
      ["bytes=0-99", 0, 99],
      ["bytes=100-", 100, size - 1],
      ["bytes=-10", size - 10, size - 1],
      [`bytes=${size}-`, null, null],
    ];
    for (const [range, first, last] of cases) {
      const part = await rawGet(`${service().url}/media/audio/trk-02.wav`, { range });
      if (first === null || last === null) {
        assert.equal(part.status, 416, range);
        assert.equal(part.headers["content-range"], `bytes */${size}`, range);
        continue;
      }
      assert.equal(part.status, 206, range);
      assert.equal(part.headers["content-range"], `bytes ${first}-${last}/${size}`, range);
      assert.deepEqual(part.body, whole.body.subarray(first, last + 1), range);
    }
  });

  it("treats a multi-range or malformed header as a whole-body request", () => {
    assert.equal(parseRange("bytes=0-1,5-6", 10), null);
    assert.equal(parseRange("items=0-1", 10), null);
    assert.deepEqual(parseRange("bytes=5-100", 10), { start: 5, end: 9 });
  });

  it("serves the sound tests' tones outside the catalogue at their own pitch and length", async () => {
    // [id, seconds, Hz]
    const cases: [string, number, number][] = [
      ["long-1", 36, 350],
      ["long-4", 36, 700],
      ["join-01", 3, 500],
      ["join-12", 3, 1600],
      ["join-long-1", 120, 2000],
      ["join-long-4", 165, 2300],
    ];
    for (const [id, seconds, hz] of cases) {
      const tone = await rawGet(`${service().url}/media/audio/${id}.wav`);
      assert.equal(tone.status, 200, id);
      assert.equal((tone.body.length - 44) / 2 / tone.body.readUInt32LE(24), seconds, id);
      assert.ok(Math.abs(frequencyOf(tone.body) - hz) < 3, `${id}: ${frequencyOf(tone.body)} Hz`);
    }
  });

  it("refuses an unknown track", async () => {
    assert.equal((await rawGet(`${service().url}/media/audio/trk-99.wav`)).status, 404);
  });
});

describe("images", () => {
  it("draws PNG artwork of the asked width, its colour fixed by the key", async () => {
    const a = await rawGet(`${service().url}/media/art/album-alb-01.png?w=64`);
    const again = await rawGet(`${service().url}/media/art/album-alb-01.png?w=64`);
    const other = await rawGet(`${service().url}/media/art/album-alb-02.png?w=64`);
    const png = PNG.sync.read(a.body);
    assert.equal(png.width, 64);
    assert.deepEqual(a.body, again.body);
    assert.notDeepEqual(a.body, other.body);
  });

  it("answers the image proxy for a base64url image URL", async () => {
    const url = Buffer.from("https://images.example/cover/150x150.jpg").toString("base64url");
    const res = await rawGet(`${service().url}/api/image/${url}.webp?w=32`, { origin: "app://localhost" });
    assert.equal(res.status, 200);
    assert.equal(res.headers["access-control-allow-origin"], "*", "any page may read a picture");
    assert.equal(PNG.sync.read(res.body).width, 32);
    assert.equal((await rawGet(`${service().url}/api/image/not base64!.webp`)).status, 404);
  });
});
