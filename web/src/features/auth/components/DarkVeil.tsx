import { Mesh, Program, Renderer, Triangle } from "ogl";
import { useEffect, useRef } from "react";

// The moving veil behind the sign-in screens: a small fixed network evaluated per pixel,
// hue-shifted, with optional scan lines and grain. Without WebGL, or when the shader does not
// link, nothing is drawn and the screens stand on their black background.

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

// The network's weights: fixed constants of this effect, drawn once from a seeded sequence so
// they stay the same on every start.
function seededSequence(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const veilSeed = 0x7a17e1;
const inputNames = ["inp.x", "inp.y", "inp.z", "inp.w", "extra.x", "extra.y"];

/** The hidden layers, each 4 wide, and the inputs each takes (by layer number, 0 = the inputs). */
export const veilLayers: readonly (readonly number[])[] = [
  [0],
  [0],
  [0],
  [0],
  [1, 2, 3, 4],
  [1, 2, 3, 4],
  [1, 2, 3, 4, 5, 6],
  [1, 2, 3, 4, 5, 6],
];

function layerSources(sources: readonly number[]): string[] {
  return sources.flatMap((source) => (source === 0 ? inputNames : ["x", "y", "z", "w"].map((c) => `l${source}.${c}`)));
}

function vec4Literal(next: () => number, scale: number): string {
  return `vec4(${[0, 1, 2, 3].map(() => ((next() * 2 - 1) * scale).toFixed(4)).join(", ")})`;
}

function layerExpression(next: () => number, inputs: string[]): string {
  const terms = inputs.map((input) => `${input} * ${vec4Literal(next, 1.5 / Math.sqrt(inputs.length / 4))}`);
  return `sig4(${vec4Literal(next, 0.8)} + ${terms.join(" + ")})`;
}

/** The fragment shader, its network written out with this effect's constants. */
export function darkVeilFragmentShader(): string {
  const next = seededSequence(veilSeed);
  const hidden = veilLayers.map((sources, index) => `  vec4 l${index + 1} = ${layerExpression(next, layerSources(sources))};`);
  const output = `  vec4 outLayer = ${layerExpression(next, layerSources([1, 2, 3, 4, 5, 6, 7, 8]))};`;
  return `precision lowp float;
uniform vec2 uResolution;
uniform float uTime;
uniform float uHueShift;
uniform float uNoise;
uniform float uScan;
uniform float uScanFreq;
uniform float uWarp;

vec4 sig4(vec4 v) { return 1.0 / (1.0 + exp(-v)); }

vec3 network(vec2 p, float t) {
  vec4 inp = vec4(p.x, p.y, 0.3948333106474662 + 0.1 * sin(0.3 * t), 0.36 + 0.1 * sin(0.69 * t));
  vec2 extra = vec2(0.14 + 0.1 * sin(0.44 * t), sqrt(p.x * p.x + p.y * p.y));
${hidden.join("\n")}
${output}
  return outLayer.xyz;
}

vec3 hueShiftRGB(vec3 col, float deg) {
  vec3 yiq = mat3(0.299, 0.587, 0.114, 0.596, -0.274, -0.322, 0.211, -0.523, 0.312) * col;
  float h = radians(deg);
  float c = cos(h);
  float s = sin(h);
  yiq.yz = vec2(yiq.y * c - yiq.z * s, yiq.y * s + yiq.z * c);
  return clamp(mat3(1.0, 0.956, 0.621, 1.0, -0.272, -0.647, 1.0, -1.106, 1.703) * yiq, 0.0, 1.0);
}

void main() {
  float t = uTime;
  vec2 uv = gl_FragCoord.xy / uResolution.xy * 2.0 - 1.0;
  uv.x *= uResolution.x / uResolution.y;
  uv.y *= -1.0;
  uv += uWarp * vec2(sin(uv.y * 6.283 + t * 0.5), cos(uv.x * 6.283 + t * 0.5)) * 0.05;
  vec3 col = hueShiftRGB(network(uv, t), uHueShift);
  float scan = sin(gl_FragCoord.y * uScanFreq) * 0.5 + 0.5;
  col *= 1.0 - scan * scan * uScan;
  // The grain's hash takes the pixel within a 256-pixel tile: in low precision the dot product
  // of a far pixel passes the largest half float, sin() answers NaN and the pixel goes black,
  // which blackened a wedge at the top of every large window.
  vec2 grainAt = mod(gl_FragCoord.xy, 256.0) + fract(t);
  col += (fract(sin(dot(grainAt, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) * uNoise;
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
`;
}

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
    if (!canvas || !parent || !hasWebGl(canvas)) return;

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
