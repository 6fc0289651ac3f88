// The veil's picture: the fragment shader that draws it moving, and the same picture computed
// on the CPU for a still veil. A small fixed network evaluated per pixel, hue-shifted, with
// optional scan lines and grain.
import { seededRandom } from "@/design/seededRandom";

// The network's weights: fixed constants of this effect, drawn once from a seeded sequence so
// they stay the same on every start.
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

type Vec4Text = readonly [string, string, string, string];

/** One layer's constants as the shader writes them: a weight vector per input, then a bias. */
interface VeilLayer {
  weights: readonly Vec4Text[];
  bias: Vec4Text;
}

function vec4Constants(next: () => number, scale: number): Vec4Text {
  const one = () => ((next() * 2 - 1) * scale).toFixed(4);
  return [one(), one(), one(), one()];
}

function networkLayer(next: () => number, inputCount: number): VeilLayer {
  const weights = Array.from({ length: inputCount }, () => vec4Constants(next, 1.5 / Math.sqrt(inputCount / 4)));
  return { weights, bias: vec4Constants(next, 0.8) };
}

const outputSources = [1, 2, 3, 4, 5, 6, 7, 8];

/** The network's constants, drawn in the order the shader writes them. */
function veilNetwork(): { hidden: VeilLayer[]; output: VeilLayer } {
  const next = seededRandom(veilSeed);
  const hidden = veilLayers.map((sources) => networkLayer(next, layerSources(sources).length));
  return { hidden, output: networkLayer(next, layerSources(outputSources).length) };
}

function layerExpression(layer: VeilLayer, inputs: string[]): string {
  const terms = inputs.map((input, index) => `${input} * vec4(${layer.weights[index].join(", ")})`);
  return `sig4(vec4(${layer.bias.join(", ")}) + ${terms.join(" + ")})`;
}

/** The fragment shader, its network written out with this effect's constants. */
export function darkVeilFragmentShader(): string {
  const network = veilNetwork();
  const hidden = veilLayers.map((sources, index) => `  vec4 l${index + 1} = ${layerExpression(network.hidden[index], layerSources(sources))};`);
  const output = `  vec4 outLayer = ${layerExpression(network.output, layerSources(outputSources))};`;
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

/** What a still veil is drawn with, as the shader's uniforms. */
export interface StillVeilLook {
  hueShift: number;
  scanlineIntensity: number;
  scanlineFrequency: number;
  warpAmount: number;
}

/**
 * Pixels of the veil at its first moment, as the shader draws it, for a `columns` x `rows`
 * grid of samples spread over a `width` x `height` screen (RGBA, top row first). The grain is
 * left out: at the veil's opacity it moves a pixel by about 1%, and sampled coarsely it would
 * show as blotches.
 */
export function stillVeilPixels(columns: number, rows: number, width: number, height: number, look: StillVeilLook): Uint8ClampedArray<ArrayBuffer> {
  const network = veilNetwork();
  // Values by slot: the six inputs, then each layer's four outputs, the output layer's last.
  const layers = [...network.hidden, network.output].map((layer, index) => {
    const sources = index < veilLayers.length ? veilLayers[index] : outputSources;
    const slots = sources.flatMap((source) => (source === 0 ? [0, 1, 2, 3, 4, 5] : [0, 1, 2, 3].map((c) => 6 + (source - 1) * 4 + c)));
    return { slots: Int32Array.from(slots), weights: Float64Array.from(layer.weights.flat().map(Number)), bias: Float64Array.from(layer.bias.map(Number)), at: 6 + index * 4 };
  });
  const outputAt = 6 + veilLayers.length * 4;
  const values = new Float64Array(outputAt + 4);
  values[2] = 0.3948333106474662;
  values[3] = 0.36;
  values[4] = 0.14;
  const hue = (look.hueShift * Math.PI) / 180;
  const cosHue = Math.cos(hue);
  const sinHue = Math.sin(hue);
  const warp = look.warpAmount * 0.05;
  const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
  const pixels = new Uint8ClampedArray(columns * rows * 4);
  for (let row = 0; row < rows; row++) {
    // The shader's pixel coordinates count from the bottom.
    const fragY = height - ((row + 0.5) * height) / rows;
    const scan = Math.sin(fragY * look.scanlineFrequency) * 0.5 + 0.5;
    const dim = 1 - scan * scan * look.scanlineIntensity;
    for (let column = 0; column < columns; column++) {
      const fragX = ((column + 0.5) * width) / columns;
      const x0 = ((fragX / width) * 2 - 1) * (width / height);
      const y0 = -((fragY / height) * 2 - 1);
      const x = x0 + warp * Math.sin(y0 * 6.283);
      const y = y0 + warp * Math.cos(x0 * 6.283);
      values[0] = x;
      values[1] = y;
      values[5] = Math.sqrt(x * x + y * y);
      for (const { slots, weights, bias, at } of layers) {
        for (let c = 0; c < 4; c++) {
          let sum = bias[c];
          for (let k = 0; k < slots.length; k++) sum += values[slots[k]] * weights[k * 4 + c];
          values[at + c] = 1 / (1 + Math.exp(-sum));
        }
      }
      // GLSL's mat3 takes its numbers column by column.
      const r = values[outputAt];
      const g = values[outputAt + 1];
      const b = values[outputAt + 2];
      const yy = 0.299 * r + 0.596 * g + 0.211 * b;
      const ii = 0.587 * r - 0.274 * g - 0.523 * b;
      const qq = 0.114 * r - 0.322 * g + 0.312 * b;
      const i2 = ii * cosHue - qq * sinHue;
      const q2 = ii * sinHue + qq * cosHue;
      const pixel = (row * columns + column) * 4;
      pixels[pixel] = clamp01(clamp01(yy + i2 + q2) * dim) * 255;
      pixels[pixel + 1] = clamp01(clamp01(0.956 * yy - 0.272 * i2 - 1.106 * q2) * dim) * 255;
      pixels[pixel + 2] = clamp01(clamp01(0.621 * yy - 0.647 * i2 + 1.703 * q2) * dim) * 255;
      pixels[pixel + 3] = 255;
    }
  }
  return pixels;
}

