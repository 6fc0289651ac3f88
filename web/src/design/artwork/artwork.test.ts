import { afterEach, describe, expect, it, vi } from "vitest";
import { base64UrlEncode } from "@/api";
import { colorFromPixels, contrastRatio, hslToRgb, markOnTint, parseTint, rgbToHsl, type Rgb } from "./artworkColor";
import { artworkPlaceholder, installArtworkFallback, nextArtworkFallback } from "./ArtworkFallbackListener";
import { copyToClipboard } from "./clipboard";
import { entityTint, entityTintPalette } from "./entityTint";

/** 256 RGBA pixels, each from the pattern in turn. */
function pixels(...pattern: [number, number, number][]): Uint8ClampedArray {
  const data = new Uint8ClampedArray(256 * 4);
  for (let i = 0; i < 256; i += 1) {
    const [r, g, b] = pattern[i % pattern.length] ?? [0, 0, 0];
    data.set([r, g, b, i % 2 ? 0 : 255], i * 4);
  }
  return data;
}

function parse(color: string | null) {
  const match = /^hsl\((\d+) (\d+)% (\d+)%\)$/.exec(color ?? "");
  if (!match) throw new Error(`not an hsl colour: ${color}`);
  return { h: Number(match[1]), s: Number(match[2]), l: Number(match[3]) };
}

describe("artwork colour", () => {
  it.each([
    { name: "mid grey", data: pixels([128, 128, 128]) },
    { name: "black", data: pixels([0, 0, 0]) },
    { name: "white and black", data: pixels([255, 255, 255], [0, 0, 0]) },
    { name: "faintly tinted grey", data: pixels([120, 128, 132]) },
  ])("gives no tint for $name", ({ data }) => {
    expect(colorFromPixels(data)).toBeNull();
  });

  it.each([
    { name: "pure red", data: pixels([255, 0, 0]), hue: 0 },
    { name: "vivid blue", data: pixels([20, 90, 250]), hue: 222 },
    // Grey adds the same to every channel, so it keeps the green's hue.
    { name: "green with grey", data: pixels([30, 200, 60], [128, 128, 128]), hue: 131 },
  ])("darkens $name to 30 % lightness with saturation capped at 62 %", ({ data, hue }) => {
    const color = parse(colorFromPixels(data));
    expect(color.l).toBe(30);
    expect(color.s).toBeLessThanOrEqual(62);
    expect(color.s).toBeGreaterThanOrEqual(14);
    expect(color.h).toBe(hue);
  });

  it("weights saturated pixels above grey ones", () => {
    // Half grey, half a muted teal: the teal still sets the hue.
    expect(parse(colorFromPixels(pixels([128, 128, 128], [40, 160, 150]))).h).toBe(175);
  });

  it("gives no colour for no pixels", () => {
    expect(colorFromPixels(new Uint8ClampedArray(0))).toBeNull();
  });

  it("converts by the standard formulas", () => {
    expect(rgbToHsl(255, 0, 0)).toEqual({ h: 0, s: 1, l: 0.5 });
    expect(rgbToHsl(0, 0, 255)).toEqual({ h: 240, s: 1, l: 0.5 });
    expect(rgbToHsl(255, 0, 255).h).toBe(300);
    expect(rgbToHsl(100, 100, 100)).toEqual({ h: 0, s: 0, l: 100 / 255 });
  });
});

describe("a mark on an artwork's tint", () => {
  const green: Rgb = [30, 215, 96];
  const ground = (tint: string) => hslToRgb(parseTint(tint)!);
  it.each([
    // Dark blue, red and purple tints: the accent stands out as it is.
    { tint: "hsl(220 62% 30%)", colour: green, kept: true },
    { tint: "hsl(0 62% 30%)", colour: green, kept: true },
    { tint: "hsl(280 40% 30%)", colour: green, kept: true },
    // Yellow, green and teal tints: the accent alone stood 2.3 to 2.8 from them.
    { tint: "hsl(60 62% 30%)", colour: green, kept: false },
    { tint: "hsl(120 62% 30%)", colour: green, kept: false },
    { tint: "hsl(170 62% 30%)", colour: green, kept: false },
    // A dark accent of the user's own on a dark tint.
    { tint: "hsl(220 62% 30%)", colour: [16, 32, 48] as Rgb, kept: false },
  ])("stands 3:1 from $tint", ({ tint, colour, kept }) => {
    const mark = markOnTint(colour, tint);
    expect(contrastRatio(mark, ground(tint))).toBeGreaterThanOrEqual(3);
    expect(mark === colour).toBe(kept);
    // Lifted no further than needed: a twentieth less would not do.
    if (!kept) expect(contrastRatio(mark.map((c, i) => c - (255 - colour[i]!) / 20) as unknown as Rgb, ground(tint))).toBeLessThan(3);
  });

  it("leaves the colour as it is on a tint it cannot read", () => {
    expect(markOnTint(green, "rebeccapurple")).toBe(green);
  });

  it("reads back the tints it writes", () => {
    expect(parseTint("hsl(123 45% 30%)")).toEqual({ h: 123, s: 0.45, l: 0.3 });
    expect(hslToRgb({ h: 120, s: 1, l: 0.5 }).map(Math.round)).toEqual([0, 255, 0]);
  });
});

describe("entity tint", () => {
  it("gives the fall-back tint for the empty seed", () => {
    expect(entityTint("")).toBe("#3f3f46");
  });

  it("hashes the seed with 32-bit FNV-1a into the palette", () => {
    // FNV-1a of "a" is 0xe40c292c = 3826002220; 3826002220 % 10 = 0.
    expect(entityTint("a")).toBe(entityTintPalette[0]);
    // Of "b": 0xe70c2de5 = 3876335077, % 10 = 7.
    expect(entityTint("b")).toBe(entityTintPalette[7]);
  });

  it("is stable and always a palette colour, also for text beyond ASCII", () => {
    for (const seed of ["Aurora Vale", "genre:rock", "😀 emoji", "x".repeat(500)]) {
      expect(entityTintPalette).toContain(entityTint(seed));
      expect(entityTint(seed)).toBe(entityTint(seed));
    }
  });
});

describe("artwork fall-back", () => {
  const origin = "https://cdn.example/cover/150x150.jpg";
  const proxied = `https://svc.example/api/image/${base64UrlEncode(origin)}.webp?w=300`;
  let remove: (() => void) | undefined;

  afterEach(() => {
    remove?.();
    remove = undefined;
    document.body.innerHTML = "";
  });

  function failingImage(src: string, stage?: string) {
    const image = document.createElement("img");
    image.setAttribute("src", src);
    image.setAttribute("srcset", `${src} 2x`);
    if (stage) image.setAttribute("data-artwork-fallback", stage);
    document.body.append(image);
    return {
      image,
      fail: () => image.dispatchEvent(new Event("error")),
    };
  }

  it("retries a proxied artwork directly, then shows the placeholder, then stops", () => {
    remove = installArtworkFallback();
    const { image, fail } = failingImage(proxied);

    fail();
    expect(image.getAttribute("data-artwork-fallback")).toBe("direct");
    expect(image.getAttribute("src")).toBe(origin);
    expect(image.hasAttribute("srcset")).toBe(false);

    fail();
    expect(image.getAttribute("data-artwork-fallback")).toBe("placeholder");
    expect(image.getAttribute("src")).toBe(artworkPlaceholder);

    fail();
    expect(image.getAttribute("src")).toBe(artworkPlaceholder);
  });

  it.each([
    ["an http address", `https://svc.example/api/image/${base64UrlEncode("http://cdn.example/a.jpg")}.webp`],
    ["text that is no base64", "https://svc.example/api/image/%%%.webp"],
    ["invalid UTF-8", "https://svc.example/api/image/_w.webp"],
  ])("goes straight to the placeholder when the proxy address holds %s", (_name, src) => {
    remove = installArtworkFallback();
    const { image, fail } = failingImage(src);
    fail();
    expect(image.getAttribute("data-artwork-fallback")).toBe("placeholder");
    expect(image.getAttribute("src")).toBe(artworkPlaceholder);
  });

  it("leaves images that did not come through the proxy alone, and stops when removed", () => {
    remove = installArtworkFallback();
    const plain = failingImage("https://cdn.example/a.jpg");
    plain.fail();
    expect(plain.image.hasAttribute("data-artwork-fallback")).toBe(false);

    remove();
    remove = undefined;
    const later = failingImage(proxied);
    later.fail();
    expect(later.image.getAttribute("src")).toBe(proxied);
  });

  it("decodes the part before the extension, query or fragment", () => {
    expect(nextArtworkFallback(`https://s/api/image/${base64UrlEncode(origin)}#x`, null)).toEqual({ stage: "direct", src: origin });
    expect(nextArtworkFallback(artworkPlaceholder, "direct")).toBeNull();
  });
});

describe("copy to the clipboard", () => {
  const clipboard = Object.getOwnPropertyDescriptor(navigator, "clipboard");

  afterEach(() => {
    if (clipboard) Object.defineProperty(navigator, "clipboard", clipboard);
    else Reflect.deleteProperty(navigator, "clipboard");
    Reflect.deleteProperty(document, "execCommand");
  });

  function stubClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: writeText ? { writeText } : undefined });
  }

  function stubCopyCommand(result: boolean | Error) {
    const seen: string[] = [];
    Object.defineProperty(document, "execCommand", {
      configurable: true,
      value: (command: string) => {
        const area = document.querySelector("textarea");
        seen.push(`${command}:${area?.value}:${document.activeElement === area}`);
        if (result instanceof Error) throw result;
        return result;
      },
    });
    return seen;
  }

  it("writes through the asynchronous clipboard when it works", async () => {
    const writeText = vi.fn(async () => {});
    stubClipboard(writeText);
    const seen = stubCopyCommand(true);
    await expect(copyToClipboard("https://x/album/1")).resolves.toBe(true);
    expect(writeText).toHaveBeenCalledWith("https://x/album/1");
    expect(seen).toEqual([]);
  });

  it.each([
    ["refuses", async () => Promise.reject(new Error("not allowed"))],
    ["is missing", undefined],
  ])("falls back to a selected text area when the clipboard %s", async (_name, writeText) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    stubClipboard(writeText);
    const seen = stubCopyCommand(true);
    await expect(copyToClipboard("link")).resolves.toBe(true);
    expect(seen).toEqual(["copy:link:true"]);
    expect(document.querySelector("textarea")).toBeNull();
    if (writeText) expect(warn).toHaveBeenCalledWith("Clipboard API failed, falling back", expect.any(Error));
  });

  // The text area takes the focus to be selected; the control the listener was on has it back.
  it.each([
    ["copies", true],
    ["fails", false],
  ])("gives the focus back to the control that had it when the text area %s", async (_name, result) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    stubClipboard(undefined);
    stubCopyCommand(result);
    const button = document.body.appendChild(document.createElement("button"));
    button.focus();
    await copyToClipboard("link");
    expect(document.activeElement).toBe(button);
    button.remove();
  });

  it.each([
    ["answers false", false, false],
    ["throws", new Error("no document"), true],
  ])("resolves false when the copy command %s", async (_name, result, logs) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    stubClipboard(undefined);
    stubCopyCommand(result);
    await expect(copyToClipboard("link")).resolves.toBe(false);
    expect(document.querySelector("textarea")).toBeNull();
    expect(error).toHaveBeenCalledTimes(logs ? 1 : 0);
    if (logs) expect(error).toHaveBeenCalledWith("Fallback copy failed", result);
  });
});
