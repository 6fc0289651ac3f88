import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiEndpoints } from "@/api/endpoints";
import { apiFailure } from "@/api/client";
import { loadPersonalizationAction, saveAppearanceAction, saveAudioEffectsAction } from "@/api/personalize";
import {
  accentRgb,
  appearanceAttributes,
  appearanceProperties,
  applyAppearance,
  clearAppearance,
  defaultAppearance,
  gradientStops,
  sanitizeAppearance,
  syncAppearanceWithAccount,
  useAppearanceStore,
  type Appearance,
} from ".";

describe("sanitizeAppearance", () => {
  it.each<{ name: string; input: unknown; expected: Partial<Appearance> }>([
    { name: "a capitalised colour is stored lower-cased", input: { accent: "#1ED760" }, expected: { accent: "#1ed760" } },
    { name: "an id must match exactly", input: { accent: "Green" }, expected: { accent: "green" } },
    { name: "a preset id stays", input: { accent: "violet" }, expected: { accent: "violet" } },
    { name: "a short colour is refused", input: { accent: "#abc" }, expected: { accent: "green" } },
    { name: "an image background needs a URL", input: { background: "image" }, expected: { background: "artwork", backgroundImageUrl: null } },
    { name: "an image background with a URL stays", input: { background: "image", backgroundImageUrl: "https://img.example/a b.png" }, expected: { background: "image", backgroundImageUrl: "https://img.example/a%20b.png" } },
    { name: "a blur above the range", input: { backgroundBlur: 85.555 }, expected: { backgroundBlur: 80 } },
    { name: "a dimming rounds to two decimals", input: { backgroundDim: 0.456 }, expected: { backgroundDim: 0.46 } },
    { name: "a blur given as text", input: { backgroundBlur: "12" }, expected: { backgroundBlur: 12 } },
    { name: "a blur of null counts as 0", input: { backgroundBlur: null }, expected: { backgroundBlur: 0 } },
    { name: "an empty text counts as 0", input: { glassIntensity: "" }, expected: { glassIntensity: 0 } },
    { name: "a missing blur takes the default", input: {}, expected: { backgroundBlur: 40 } },
    { name: "a blur of 500", input: { backgroundBlur: 500 }, expected: { backgroundBlur: 80 } },
    { name: "a negative dimming", input: { backgroundDim: -1 }, expected: { backgroundDim: 0 } },
    { name: "an infinite intensity", input: { glassIntensity: Infinity }, expected: { glassIntensity: 0.6 } },
    { name: "unknown enumerations", input: { mode: "sepia", cardStyle: "paper", playerStyle: "hidden", gradientId: "rainbow", background: "video" }, expected: { mode: "dark", cardStyle: "glass", playerStyle: "floating", gradientId: "aurora", background: "artwork" } },
    { name: "known enumerations", input: { mode: "system", cardStyle: "outline", playerStyle: "docked", gradientId: "mono", background: "solid" }, expected: { mode: "system", cardStyle: "outline", playerStyle: "docked", gradientId: "mono", background: "solid" } },
  ])("$name", ({ input, expected }) => {
    expect(sanitizeAppearance(input)).toMatchObject(expected);
  });

  it.each([
    ["a user name", "https://user@img.example/a.png"],
    ["a password", "https://:secret@img.example/a.png"],
    ["plain HTTP elsewhere", "http://img.example/a.png"],
    ["another scheme", "javascript:alert(1)"],
    ["a relative path", "/a.png"],
    ["2049 characters", "https://img.example/" + "a".repeat(2049 - 20)],
  ])("drops an image URL with %s", (_name, url) => {
    expect(sanitizeAppearance({ background: "image", backgroundImageUrl: url })).toMatchObject({ background: "artwork", backgroundImageUrl: null });
  });

  it.each([
    ["http://localhost:5173/a.png", "http://localhost:5173/a.png"],
    ["http://127.0.0.1/a.png", "http://127.0.0.1/a.png"],
    ["https://img.example/" + "a".repeat(2048 - 20), "https://img.example/" + "a".repeat(2048 - 20)],
  ])("keeps %s", (url, stored) => {
    expect(sanitizeAppearance({ backgroundImageUrl: url }).backgroundImageUrl).toBe(stored);
  });

  it.each([null, [], 7, "dark"])("gives the whole default for %j", (value) => {
    expect(sanitizeAppearance(value)).toEqual(defaultAppearance);
  });

  it("gives accent channels and gradient stops with fall-backs", () => {
    expect(accentRgb("teal")).toBe("45 212 191");
    expect(accentRgb("#0a10FF")).toBe("10 16 255");
    expect(accentRgb("nope")).toBe("30 215 96");
    expect(gradientStops("ocean")[3]).toBe("#4cc3d9");
    expect(gradientStops("nope")).toEqual(gradientStops("aurora"));
  });
});

describe("applyAppearance", () => {
  const root = document.documentElement;
  let prefersLight = false;
  beforeEach(() => {
    prefersLight = false;
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: query === "(prefers-color-scheme: light)" && prefersLight }));
  });
  afterEach(() => {
    clearAppearance();
    vi.unstubAllGlobals();
  });

  it.each([
    { mode: "dark", light: false, theme: "dark", accent: "30 215 96" },
    { mode: "light", light: false, theme: "light", accent: "19 133 60" },
    { mode: "system", light: true, theme: "light", accent: "19 133 60" },
    { mode: "system", light: false, theme: "dark", accent: "30 215 96" },
  ] as const)("$mode mode with a light system: $light gives $theme", ({ mode, light, theme, accent }) => {
    prefersLight = light;
    applyAppearance({ ...defaultAppearance, mode });
    expect(root.getAttribute("data-theme")).toBe(theme);
    expect(root.style.getPropertyValue("--tar-accent")).toBe(accent);
    expect(root.style.getPropertyValue("--tar-accent-bright")).toBe(accent);
    // The surfaces over artwork keep the dark theme's accent in either theme.
    expect(root.style.getPropertyValue("--tar-accent-on-media")).toBe("30 215 96");
  });

  it.each([
    { glassIntensity: 0, alpha: "0.86", blur: "6px" },
    { glassIntensity: 0.6, alpha: "0.5", blur: "17px" },
    { glassIntensity: 1, alpha: "0.26", blur: "24px" },
  ])("writes the glass for intensity $glassIntensity", ({ glassIntensity, alpha, blur }) => {
    applyAppearance({ ...defaultAppearance, glassIntensity });
    expect(root.style.getPropertyValue("--glass-alpha")).toBe(alpha);
    expect(root.style.getPropertyValue("--glass-blur")).toBe(blur);
  });

  it("sets the attributes and backdrop properties, and clearing removes them all", () => {
    applyAppearance({ ...defaultAppearance, cardStyle: "outline", playerStyle: "docked", background: "gradient", backgroundBlur: 12, backgroundDim: 0.3, accent: "#102030" });
    expect(Object.fromEntries(appearanceAttributes.map((a) => [a, root.getAttribute(a)]))).toEqual({
      "data-theme": "dark",
      "data-cards": "outline",
      "data-player": "docked",
      "data-background": "gradient",
    });
    expect(root.style.getPropertyValue("--backdrop-blur")).toBe("12px");
    expect(root.style.getPropertyValue("--backdrop-dim")).toBe("0.3");
    expect(root.style.getPropertyValue("--tar-accent")).toBe("16 32 48");

    clearAppearance();
    expect(appearanceAttributes.filter((a) => root.hasAttribute(a))).toEqual([]);
    expect(appearanceProperties.filter((p) => root.style.getPropertyValue(p) !== "")).toEqual([]);
  });
});

describe("personalisation actions", () => {
  it.each([
    { code: "rate_limited", reason: "rate_limited" },
    { code: "unauthenticated", reason: "unauthenticated" },
    { code: "network", reason: "invalid" },
    { code: "invalid_input", reason: "invalid" },
  ])("answers a $code failure with $reason", async ({ code, reason }) => {
    vi.spyOn(apiEndpoints, "savePersonalization").mockResolvedValue({ ok: false, failure: apiFailure(code, "No.") });
    expect(await saveAppearanceAction({ value: {}, updatedAt: 1 })).toEqual({ ok: false, reason });
  });

  it("sends each record under its own member", async () => {
    const save = vi.spyOn(apiEndpoints, "savePersonalization").mockResolvedValue({ ok: true, value: { updatedAt: 42 } });
    expect(await saveAppearanceAction({ value: { mode: "light" }, updatedAt: 1 })).toEqual({ ok: true, updatedAt: 42 });
    expect(await saveAudioEffectsAction({ effects: {}, updatedAt: 2 })).toEqual({ ok: true, updatedAt: 42 });
    expect(save.mock.calls).toEqual([[{ appearance: { value: { mode: "light" }, updatedAt: 1 } }], [{ audioEffects: { effects: {}, updatedAt: 2 } }]]);
  });

  it("loads both records, null for an absent one, and null on failure", async () => {
    const load = vi.spyOn(apiEndpoints, "fetchPersonalization");
    load.mockResolvedValueOnce({ ok: true, value: { audioEffects: { effects: {} }, appearance: undefined } });
    expect(await loadPersonalizationAction()).toEqual({ audioEffects: { effects: {} }, appearance: null });
    load.mockResolvedValueOnce({ ok: false, failure: apiFailure("network", "Offline.") });
    expect(await loadPersonalizationAction()).toBeNull();
  });
});

describe("useAppearanceStore", () => {
  beforeEach(() => {
    localStorage.clear();
    useAppearanceStore.getState().clear();
  });

  it("adopts a newer account copy without sending, and stores and sends its own changes", async () => {
    localStorage.setItem("tarvello:appearance", JSON.stringify({ value: { mode: "light" }, updatedAt: 100 }));
    vi.spyOn(apiEndpoints, "fetchPersonalization").mockResolvedValue({
      ok: true,
      value: { audioEffects: null, appearance: { value: { mode: "system", accent: "pink" }, updatedAt: 200 } },
    });
    const save = vi.spyOn(apiEndpoints, "savePersonalization").mockResolvedValue({ ok: true, value: { updatedAt: 1 } });

    await syncAppearanceWithAccount();
    expect(useAppearanceStore.getState()).toMatchObject({ value: { mode: "system", accent: "pink" }, updatedAt: 200, hydrated: true });

    vi.useFakeTimers();
    try {
      useAppearanceStore.getState().update({ accent: "#ABCDEF" });
      expect(JSON.parse(localStorage.getItem("tarvello:appearance") ?? "null")).toMatchObject({ value: { accent: "#abcdef", mode: "system" } });
      await vi.advanceTimersByTimeAsync(1_000);
    } finally {
      vi.useRealTimers();
    }
    await vi.waitFor(() => expect(useAppearanceStore.getState().saving).toBe("saved"));
    expect(save).toHaveBeenCalledTimes(1);
    expect(save.mock.calls[0][0]).toMatchObject({ appearance: { value: { accent: "#abcdef" } } });
  });

  it("reads malformed local storage as no record", () => {
    localStorage.setItem("tarvello:appearance", "{not json");
    useAppearanceStore.getState().adoptLocal();
    expect(useAppearanceStore.getState().value).toEqual(defaultAppearance);
  });
});
