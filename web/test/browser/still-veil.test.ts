import { describe, expect, it } from "vitest";
import { darkVeilFragmentShader, stillVeilPixels, type StillVeilLook } from "../../src/features/auth/components/darkVeilShader";
import { pageWithServicePerFile, signedOutReplies } from "./chromium";

const world = pageWithServicePerFile();

// The still veil is drawn on the CPU; the moving one by the shader. Both must be one picture:
// here the shader draws its first moment without grain in Chromium's WebGL, pixel for pixel
// beside the CPU's drawing of the same small screen.
describe("the still veil", () => {
  it.each<{ name: string; look: StillVeilLook; width: number; height: number }>([
    { name: "the sign-in screens' look", look: { hueShift: 141, scanlineIntensity: 0.2, scanlineFrequency: 0, warpAmount: 0 }, width: 96, height: 60 },
    { name: "no hue shift, warped, with scan lines, tall", look: { hueShift: 0, scanlineIntensity: 0.5, scanlineFrequency: 0.7, warpAmount: 1 }, width: 40, height: 72 },
  ])("matches the shader's pixels: $name", async ({ look, width, height }) => {
    const { page } = await world.session.open("/login", signedOutReplies);
    const shaded = await page.evaluate(
      ({ fragment, look, width, height }) => {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const gl = canvas.getContext("webgl");
        if (!gl) return null;
        const shader = (type: number, text: string) => {
          const made = gl.createShader(type)!;
          gl.shaderSource(made, text);
          gl.compileShader(made);
          return made;
        };
        const program = gl.createProgram()!;
        gl.attachShader(program, shader(gl.VERTEX_SHADER, "attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); }"));
        gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fragment));
        gl.linkProgram(program);
        gl.useProgram(program);
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
        const position = gl.getAttribLocation(program, "position");
        gl.enableVertexAttribArray(position);
        gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 0, 0);
        const uniforms: [string, number[]][] = [
          ["uResolution", [width, height]],
          ["uTime", [0]],
          ["uHueShift", [look.hueShift]],
          ["uNoise", [0]],
          ["uScan", [look.scanlineIntensity]],
          ["uScanFreq", [look.scanlineFrequency]],
          ["uWarp", [look.warpAmount]],
        ];
        for (const [name, value] of uniforms) {
          const at = gl.getUniformLocation(program, name);
          if (value.length === 2) gl.uniform2f(at, value[0], value[1]);
          else gl.uniform1f(at, value[0]);
        }
        gl.viewport(0, 0, width, height);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        const pixels = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        return [...pixels];
      },
      { fragment: darkVeilFragmentShader(), look, width, height },
    );
    await page.close();
    expect(shaded, "Chromium gave the test no WebGL").not.toBeNull();

    const drawn = stillVeilPixels(width, height, width, height, look);
    // WebGL reads rows from the bottom; the CPU writes them from the top.
    let largest = 0;
    let sum = 0;
    for (let row = 0; row < height; row++) {
      for (let at = 0; at < width * 4; at++) {
        const difference = Math.abs(drawn[row * width * 4 + at] - shaded![(height - 1 - row) * width * 4 + at]);
        largest = Math.max(largest, difference);
        sum += difference;
      }
    }
    expect(sum / drawn.length).toBeLessThan(1);
    expect(largest).toBeLessThanOrEqual(4);
  });
});
