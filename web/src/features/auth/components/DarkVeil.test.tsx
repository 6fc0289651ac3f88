import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { veilIsStill } from "../screens/AuthLayout";
import { DarkVeil } from "./DarkVeil";
import { darkVeilFragmentShader, veilLayers } from "./darkVeilShader";

describe("the veil's network", () => {
  const shader = darkVeilFragmentShader();
  const termsOf = (name: string) => {
    const line = shader.split("\n").find((text) => text.trimStart().startsWith(`vec4 ${name} =`));
    return line?.match(/ \* vec4\(/g)?.length ?? 0;
  };

  it("has eight 4-wide hidden layers fed as described and an output layer over all eight", () => {
    expect(veilLayers.map((sources) => sources.reduce((count, source) => count + (source === 0 ? 6 : 4), 0))).toEqual([6, 6, 6, 6, 16, 16, 24, 24]);
    expect([1, 2, 3, 4, 5, 6, 7, 8].map((n) => termsOf(`l${n}`))).toEqual([6, 6, 6, 6, 16, 16, 24, 24]);
    expect(termsOf("outLayer")).toBe(32);
  });

  it("is the same text on every start and carries the fixed colour matrices", () => {
    expect(darkVeilFragmentShader()).toBe(shader);
    expect(shader).toContain("0.299, 0.587, 0.114, 0.596, -0.274, -0.322, 0.211, -0.523, 0.312");
    expect(shader).toContain("1.0, 0.956, 0.621, 1.0, -0.272, -0.647, 1.0, -1.106, 1.703");
    expect(shader).toContain("0.3948333106474662");
  });
});

describe("the veil without WebGL", () => {
  it("renders its canvas and draws nothing, mounting and unmounting cleanly", () => {
    const view = render(
      <div style={{ width: 300, height: 200 }}>
        <DarkVeil still />
      </div>,
    );
    const canvas = view.container.querySelector("canvas.darkveil-canvas");
    expect(canvas).not.toBeNull();
    view.unmount();
  });

  // A WebGL context, once made, keeps a GPU-less web view's software renderer in memory for
  // the page's life: the still veil is drawn without one.
  it.each([
    { still: true, asksForWebGl: false },
    { still: false, asksForWebGl: true },
  ])("still $still: asks for a WebGL context: $asksForWebGl", ({ still, asksForWebGl }) => {
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    vi.stubGlobal("WebGLRenderingContext", class {});
    try {
      const view = render(
        <div style={{ width: 300, height: 200 }}>
          <DarkVeil still={still} />
        </div>,
      );
      view.unmount();
      expect(getContext.mock.calls.some(([kind]) => String(kind).startsWith("webgl"))).toBe(asksForWebGl);
    } finally {
      getContext.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it.each([
    { agent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", still: true },
    { agent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36", still: false },
    { agent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120", still: false },
  ])("still on $agent: $still", ({ agent, still }) => {
    expect(veilIsStill(agent)).toBe(still);
  });
});
