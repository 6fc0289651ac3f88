import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, it } from "node:test";
import { describeWithClient, imageStats, untilInPage } from "./harness/index.ts";

describeWithClient("the client's foundation", {}, (suite) => {
  let shots: string;

  before(async () => {
    shots = await mkdtemp(path.join(os.tmpdir(), "tarvello-shots-"));
  });

  after(async () => {
    if (shots) await rm(shots, { recursive: true, force: true });
  });

  it("lets the page call a host command through the bridge", async () => {
    const version = await suite.client.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:app|version")');
    assert.equal(typeof version, "string");
    assert.notEqual(version, "");
  });

  it("keeps the bridge out of reach of page scripts", async () => {
    const outcome = await suite.client.evalInPage(`
      const original = window.__TARVELLO_IPC__;
      try { window.__TARVELLO_IPC__ = { invoke: () => Promise.resolve("forged") }; } catch {}
      try { original.invoke = () => Promise.resolve("forged"); } catch {}
      return { same: window.__TARVELLO_IPC__ === original, frozen: Object.isFrozen(original) };`);
    assert.deepEqual(outcome, { same: true, frozen: true });
  });

  it("rejects an unknown command instead of leaving the page waiting", async () => {
    const outcome = await suite.client.evalInPage(`
      try {
        await window.__TARVELLO_IPC__.invoke("no_such_command", {});
        return { settled: "resolved" };
      } catch (reason) {
        return { settled: "rejected", type: typeof reason };
      }`);
    assert.deepEqual(outcome, { settled: "rejected", type: "string" });
  });

  it("refuses a script value that JSON cannot hold and keeps answering the calls in flight", async () => {
    // A function stringifies to nothing; the answer must still be a line of JSON, and a
    // call running beside it must still get its own answer.
    const beside = suite.client.evalInPage("await new Promise((resolve) => setTimeout(resolve, 300)); return 'beside';");
    for (const script of ["return () => 1;", "return Symbol('x');"]) {
      await assert.rejects(suite.client.evalInPage(script), /cannot be sent as JSON/);
    }
    assert.equal(await beside, "beside");
    assert.deepEqual(await suite.client.evalInPage("return [1, null, 'two'];"), [1, null, "two"]);
  });

  it("marks the page's first host call for the start-up benchmark", async () => {
    const [mark] = await untilInPage<[unknown]>(
      suite.client,
      "window.__tarvelloStartupMark !== undefined && [window.__tarvelloStartupMark]",
      "the start-up mark",
    );
    assert.equal(typeof mark, "number");
  });

  it("paints a screenshot that is not blank", async () => {
    // Once the sign-in form has come and its fade-in has ended: on a loaded machine the start-up
    // mark comes well before, while the screen still fades in from the dark.
    await untilInPage(
      suite.client,
      `!!document.querySelector('input[name="email"]') && document.getAnimations().every((a) => a.playState !== "running")`,
      "the sign-in form, standing still",
    );
    const file = path.join(shots, "startup.png");
    const size = await suite.client.screenshot(file);
    const stats = imageStats(file);
    assert.deepEqual({ width: stats.width, height: stats.height }, size);
    assert.ok(stats.luminanceVariance > 5, `the screenshot looks blank (variance ${stats.luminanceVariance})`);
  });

  it("opens a visible 1280 x 820 window in the middle of the 1920 x 1080 screen", async () => {
    const state = await suite.client.windowState();
    assert.equal(state.visible, true);
    assert.deepEqual(
      { width: state.width, height: state.height, x: state.x, y: state.y },
      { width: 1280, height: 820, x: 320, y: 130 },
    );
  });

  it("hands a second start's link to the running instance and lets the second start exit 0", async () => {
    const status = await suite.client.secondStart(["tarvello://track/abc"]);
    assert.equal(status, 0);
    const handed = await suite.client.secondInstances();
    assert.ok(
      handed.some((args) => args.includes("tarvello://track/abc")),
      `second_instances was ${JSON.stringify(handed)}`,
    );
  });

  it("quits with status 0 when asked", async () => {
    assert.equal(await suite.client.quit(), 0);
  });
});
