// The Music DNA landscape in the real host: it turns when dragged with the pointer and zooms
// with the wheel, as a user does it on the test display.
import assert from "node:assert/strict";
import { tmpdir } from "node:os";
import path from "node:path";
import { it } from "node:test";
import { describeWithClient, drag, imageStats, openPage, pollPage, wheel } from "./harness/index.ts";

const canvas = 'canvas[aria-label^="Your genres over time"]';

// A short fingerprint of what the landscape shows now.
const canvasPixels = `
  const canvas = document.querySelector(${JSON.stringify(canvas)});
  if (!canvas || canvas.width === 0) return null;
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let painted = 0, sum = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0) { painted += 1; sum = (sum + data[i] * 3 + data[i + 1] * 5 + data[i + 2] * 7 + i) % 1000000007; }
  return painted > 1000 ? painted + ":" + sum : null;`;

describeWithClient("the Music DNA landscape", { launch: { keyring: true } }, (suite) => {
  /** Waits until the landscape shows something other than `before`, and answers it. */
  const changedFrom = (before: unknown, what: string) =>
    pollPage(suite.client, what, `const now = (async () => { ${canvasPixels} })(); return now.then((p) => (p && p !== ${JSON.stringify(before)} ? p : null));`);

  it("turns on a drag and zooms on the wheel", async () => {
    const { client } = suite;
    await client.evalInPage(`
      for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
      await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
      return null;`);
    await openPage(client, "/dna");
    const first = await pollPage(client, "the landscape was not drawn", canvasPixels);
    await drag(client, canvas, 160, 40);
    const turned = await changedFrom(first, "the landscape did not turn on a drag");
    await wheel(client, canvas, 3);
    await changedFrom(turned, "the landscape did not zoom on the wheel");
    const shot = path.join(tmpdir(), `tarvello-e2e-dna-${process.pid}.png`);
    await client.screenshot(shot);
    assert.ok(imageStats(shot).luminanceVariance > 5, `the screenshot ${shot} is blank`);
  });
});
