// @vitest-environment node
import { describe, expect, it } from "vitest";
import { backingStore, CachedLayer, RedrawScheduler, type FrameSource } from "./canvasSize";

describe("the backing store", () => {
  it.each([
    ["a plain screen", { width: 300, height: 150 }, 1, { width: 300, height: 150, ratio: 1 }],
    ["a 1.5× screen", { width: 300, height: 150 }, 1.5, { width: 450, height: 225, ratio: 1.5 }],
    ["a 3× screen, held at 2×", { width: 300, height: 150 }, 3, { width: 600, height: 300, ratio: 2 }],
    ["a ratio the engine does not know", { width: 300, height: 150 }, 0, { width: 300, height: 150, ratio: 1 }],
    ["a fractional layout size", { width: 100.4, height: 50.5 }, 1.5, { width: 151, height: 76, ratio: 1.5 }],
  ])("follows the shown size × the pixel ratio on %s", (_, css, ratio, store) => expect(backingStore(css, ratio)).toEqual(store));
});

/** Animation frames run by hand, at the times given. */
function manualFrames() {
  const queue = new Map<number, (at: number) => void>();
  let next = 1;
  const frames: FrameSource = {
    request: (callback) => {
      queue.set(next, callback);
      return next++;
    },
    cancel: (id) => queue.delete(id),
  };
  const run = (at: number) => {
    const callbacks = [...queue.values()];
    queue.clear();
    for (const callback of callbacks) callback(at);
  };
  return { frames, run, pending: () => queue.size };
}

type Step = "change" | "frame" | "start" | "stop" | "dispose";

describe("redrawing", () => {
  it.each<[string, Step[], number, number]>([
    ["nothing changed: no frame is asked for", ["frame", "frame"], 0, 0],
    ["two changes before a frame: one drawing", ["change", "change", "frame", "frame"], 1, 0],
    ["a change after the drawing: drawn again", ["change", "frame", "change", "frame"], 2, 0],
    ["a running animation: a drawing each frame", ["start", "frame", "frame", "frame"], 3, 1],
    ["a stopped animation: no more frames", ["start", "frame", "stop", "frame", "frame"], 1, 0],
    ["a change while animating: still one drawing a frame", ["start", "change", "change", "frame"], 1, 1],
    ["disposed: the pending frame is dropped", ["change", "dispose", "frame"], 0, 0],
  ])("%s", (_, steps, draws, pendingAfter) => {
    const { frames, run, pending } = manualFrames();
    let drawn = 0;
    const scheduler = new RedrawScheduler(() => (drawn += 1), frames);
    let at = 1000;
    for (const step of steps) {
      if (step === "change") scheduler.invalidate();
      if (step === "frame") run((at += 16));
      if (step === "start") scheduler.animate(() => {});
      if (step === "stop") scheduler.animate(null);
      if (step === "dispose") scheduler.dispose();
    }
    expect(drawn).toBe(draws);
    expect(pending()).toBe(pendingAfter);
  });

  it("steps an animation by the seconds between frames, 0 at its start and at most 0.1", () => {
    const { frames, run } = manualFrames();
    const seconds: number[] = [];
    const scheduler = new RedrawScheduler(() => {}, frames);
    scheduler.animate((s) => seconds.push(s));
    for (const at of [1000, 1016, 1048, 2000]) run(at);
    expect(seconds).toEqual([0, 0.016, 0.032, 0.1]);
  });
});

describe("a cached layer", () => {
  it.each<[string, string[], (string | null)[], number]>([
    ["a turning scene is never cached", ["a", "b", "c"], [null, null, null], 0],
    ["a scene at rest is drawn once, on its second drawing, then copied", ["a", "a", "a", "a"], [null, "layer", "layer", "layer"], 1],
    ["a change of key drops the layer", ["a", "a", "b", "b", "b"], [null, "layer", null, "layer", "layer"], 2],
  ])("%s", (_, keys, answers, layerDrawings) => {
    const layerCanvas = { width: 0, height: 0, getContext: () => ({ setTransform() {}, clearRect() {} }) } as unknown as HTMLCanvasElement;
    const layer = new CachedLayer(() => layerCanvas);
    let drawings = 0;
    const store = { width: 200, height: 100, ratio: 2 };
    const got = keys.map((key) => layer.get([key, 1], store, { width: 100, height: 50 }, () => (drawings += 1)));
    expect(got.map((g) => (g === null ? null : "layer"))).toEqual(answers);
    expect(drawings).toBe(layerDrawings);
    // The layer's buffer is the screen's.
    if (layerDrawings > 0) expect([layerCanvas.width, layerCanvas.height]).toEqual([200, 100]);
  });
});
