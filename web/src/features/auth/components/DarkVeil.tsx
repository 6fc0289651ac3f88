import { Mesh, Program, Renderer, Triangle } from "ogl";
import { useEffect, useRef } from "react";
import { darkVeilFragmentShader, stillVeilPixels, type StillVeilLook } from "./darkVeilShader";

// The veil behind the sign-in screens (its picture is in darkVeilShader.ts): a moving veil is
// drawn by its shader; a still one once, on the CPU. Without WebGL, or when the shader does not
// link, a moving veil draws nothing and the screens stand on their black background.

export interface DarkVeilProps {
  hueShift?: number;
  noiseIntensity?: number;
  scanlineIntensity?: number;
  speed?: number;
  scanlineFrequency?: number;
  warpAmount?: number;
  resolutionScale?: number;
  /** Draw once and never animate. */
  still?: boolean;
}

export const darkVeilLinkFailed = "darkveil_link_failed";

const vertexShader = `
attribute vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
`;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

/** Whether this canvas can have a WebGL context at all; asked before the renderer is made. */
function hasWebGl(canvas: HTMLCanvasElement): boolean {
  if (typeof WebGLRenderingContext === "undefined") return false;
  try {
    return Boolean(canvas.getContext("webgl2") ?? canvas.getContext("webgl"));
  } catch {
    return false;
  }
}

// A still veil is one smooth picture: drawn on the CPU from a sample every few pixels and
// stretched by the canvas. A WebGL context would do it too, but in a web view without a GPU
// it keeps its software renderer's buffers for the life of the page, some 80 MiB. Samples are
// at least 8 px apart, and no more than the budget on a large screen: one drawing takes some
// 15-35 ms.
const stillSampleSpacing = 8;
const stillSampleBudget = 8000;

function drawStill(canvas: HTMLCanvasElement, parent: HTMLElement, look: StillVeilLook): () => void {
  const draw = () => {
    const width = parent.clientWidth;
    const height = parent.clientHeight;
    if (width === 0 || height === 0) return;
    const spacing = Math.max(stillSampleSpacing, Math.sqrt((width * height) / stillSampleBudget));
    const columns = Math.ceil(width / spacing);
    const rows = Math.ceil(height / spacing);
    canvas.width = columns;
    canvas.height = rows;
    canvas.getContext("2d")?.putImageData(new ImageData(stillVeilPixels(columns, rows, width, height, look), columns, rows), 0, 0);
  };
  draw();
  window.addEventListener("resize", draw);
  return () => window.removeEventListener("resize", draw);
}

export function DarkVeil({
  hueShift = 0,
  noiseIntensity = 0,
  scanlineIntensity = 0,
  speed = 0.5,
  scanlineFrequency = 0,
  warpAmount = 0,
  resolutionScale = 1,
  still = false,
}: DarkVeilProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const parent = canvas?.parentElement;
    if (!canvas || !parent) return;
    if (still) return drawStill(canvas, parent, { hueShift, scanlineIntensity, scanlineFrequency, warpAmount });
    if (!hasWebGl(canvas)) return;

    let renderer: Renderer;
    let program: Program;
    let mesh: Mesh;
    const geometry = { current: null as Triangle | null };
    try {
      renderer = new Renderer({ canvas, dpr: 1 });
      const gl = renderer.gl;
      geometry.current = new Triangle(gl);
      program = new Program(gl, {
        vertex: vertexShader,
        fragment: darkVeilFragmentShader(),
        uniforms: {
          uResolution: { value: [1, 1] },
          uTime: { value: 0 },
          uHueShift: { value: hueShift },
          uNoise: { value: noiseIntensity },
          uScan: { value: scanlineIntensity },
          uScanFreq: { value: scanlineFrequency },
          uWarp: { value: warpAmount },
        },
      });
      if (!gl.getProgramParameter(program.program, gl.LINK_STATUS)) throw new Error(darkVeilLinkFailed);
      mesh = new Mesh(gl, { geometry: geometry.current, program });
    } catch {
      geometry.current?.remove();
      return;
    }

    const started = performance.now();
    let frame = 0;
    const draw = () => {
      program.uniforms.uTime.value = ((performance.now() - started) / 1000) * speed;
      renderer.render({ scene: mesh });
    };
    const loop = () => {
      frame = 0;
      draw();
      if (!still && !prefersReducedMotion() && !document.hidden) frame = requestAnimationFrame(loop);
    };
    const measure = () => {
      const width = parent.clientWidth;
      const height = parent.clientHeight;
      renderer.setSize(width * resolutionScale, height * resolutionScale);
      program.uniforms.uResolution.value = [width, height];
    };
    const resize = () => {
      measure();
      if (still) draw();
    };
    const onVisibility = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      if (!document.hidden) loop();
    };

    window.addEventListener("resize", resize);
    document.addEventListener("visibilitychange", onVisibility);
    measure();
    loop();

    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", resize);
      document.removeEventListener("visibilitychange", onVisibility);
      geometry.current?.remove();
      program.remove();
      renderer.gl.getExtension("WEBGL_lose_context")?.loseContext();
      canvas.width = 1;
      canvas.height = 1;
    };
  }, [hueShift, noiseIntensity, scanlineIntensity, speed, scanlineFrequency, warpAmount, resolutionScale, still]);

  return <canvas ref={canvasRef} className="darkveil-canvas block h-full w-full" />;
}
