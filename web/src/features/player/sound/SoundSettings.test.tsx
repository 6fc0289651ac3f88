import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { installFakeService } from "@/testing/service";
import { defaultEffects } from "../audioEffects";
import { useAudioEffectsStore } from "../audioEffectsStore";
import { usePlayerStore } from "../playerStore";
import { SoundSettings } from "./SoundSettings";
import { curvePath, formatBalance, formatDb, formatFrequency, formatStereoWidth } from "./soundFormats";

const effects = () => useAudioEffectsStore.getState().effects;
const slider = (name: string) => screen.getByRole("slider", { name });
const move = (name: string, value: number) => fireEvent.change(slider(name), { target: { value: String(value) } });

describe("the panel's texts", () => {
  it.each([
    [formatFrequency, 1500, "1.5k"],
    [formatFrequency, 16000, "16k"],
    [formatFrequency, 1000, "1k"],
    [formatFrequency, 125, "125"],
    [formatDb, 2, "+2.0 dB"],
    [formatDb, 0, "0.0 dB"],
    [formatDb, -3.5, "-3.5 dB"],
    [formatBalance, -0.35, "Left 35%"],
    [formatBalance, 0, "Centre"],
    [formatBalance, 0.5, "Right 50%"],
    [formatStereoWidth, 1.25, "125%"],
    [formatStereoWidth, 0, "Mono"],
    [formatStereoWidth, 1, "As recorded"],
  ] as const)("%o(%s) reads %s", (format, value, text) => {
    expect((format as (v: number) => string)(value)).toBe(text);
  });
});

describe("the response curve", () => {
  const yOf = (path: string) => path.split(/[ML]/).filter(Boolean).map((point) => Number(point.trim().split(" ")[1]));

  it("stays between y 5 and 95: +15 dB and +20 dB both touch the top", () => {
    expect(yOf(curvePath([15, 20, 0, -15, -30]))).toEqual([5, 5, 50, 95, 95]);
  });

  it("is flat on the middle line and dimmed while the effects are off", () => {
    useAudioEffectsStore.getState().update({ bassDb: 9 });
    useAudioEffectsStore.getState().update({ enabled: false });
    render(<SoundSettings />);
    const curve = screen.getByRole("img", { name: "Equalizer curve" });
    const line = curve.querySelector('[data-part="line"]')!;
    expect(new Set(yOf(line.getAttribute("d")!))).toEqual(new Set([50]));
    expect(yOf(line.getAttribute("d")!)).toHaveLength(96);
    expect(curve.querySelector('[data-part="fill"]')).toHaveAttribute("opacity", "0.35");
  });
});

describe("sliders", () => {
  it.each([
    ["Bass", "bassDb", 3],
    ["Preamp", "preampDb", -4],
    ["Balance", "balance", -0.35],
    ["Stereo width", "stereoWidth", 1.5],
  ] as const)("moving %s while the effects are off sets it and switches them on", (name, field, value) => {
    useAudioEffectsStore.getState().update({ enabled: false });
    render(<SoundSettings />);
    move(name, value);
    expect(effects()[field]).toBe(value);
    expect(effects().enabled).toBe(true);
  });

  it("a band slider sets its gain and switches the effects on; a double click puts it back to 0", () => {
    useAudioEffectsStore.getState().update({ enabled: false });
    render(<SoundSettings />);
    move("1k Hz band", 4.5);
    expect(effects().bands[5]!.gainDb).toBe(4.5);
    expect(effects().enabled).toBe(true);
    fireEvent.doubleClick(slider("1k Hz band"));
    expect(effects().bands[5]!.gainDb).toBe(0);
  });

  it.each([
    ["Stereo width", 0.4, (s: ReturnType<typeof effects>) => s.stereoWidth, 1],
    ["Balance", 0.6, (s: ReturnType<typeof effects>) => s.balance, 0],
    ["Amount", 0.8, (s: ReturnType<typeof effects>) => s.spatialMix, 0],
  ])("a double click resets %s", (name, value, read, rested) => {
    useAudioEffectsStore.getState().update({ spatial: "room" });
    render(<SoundSettings />);
    move(name, value);
    fireEvent.doubleClick(slider(name));
    expect(read(effects())).toBe(rested);
  });

  it("the crossfade slider goes to the player and to the account in whole seconds; a double click turns it off", async () => {
    const service = installFakeService({ "PATCH /api/v1/me": () => ({ ok: true }) });
    render(<SoundSettings />);
    move("Crossfade", 5);
    expect(usePlayerStore.getState().crossfadeDurationMs).toBe(5000);
    expect(slider("Crossfade")).toHaveAttribute("aria-valuetext", "5 s");
    fireEvent.doubleClick(slider("Crossfade"));
    expect(usePlayerStore.getState().crossfadeDurationMs).toBe(0);
    expect(slider("Crossfade")).toHaveAttribute("aria-valuetext", "Off");
    await expect.poll(() => service.requests.map((r) => r.body)).toEqual(['{"crossfadeSeconds":5}', '{"crossfadeSeconds":0}']);
    expect(effects().enabled).toBe(defaultEffects().enabled);
  });
});

describe("volume normalisation", () => {
  it("the switch goes to the player and the account; the target it shows leaves the effects off", async () => {
    const service = installFakeService({ "PATCH /api/v1/me": () => ({ ok: true }) });
    usePlayerStore.setState({ volumeNormalization: false });
    useAudioEffectsStore.getState().update({ enabled: false });
    render(<SoundSettings />);
    expect(screen.queryByRole("radiogroup", { name: "Normalization target" })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("switch", { name: "Volume normalization" }));
    expect(usePlayerStore.getState().volumeNormalization).toBe(true);
    fireEvent.click(within(screen.getByRole("radiogroup", { name: "Normalization target" })).getByRole("radio", { name: "Loud" }));
    expect(effects()).toMatchObject({ loudnessTarget: "loud", enabled: false });
    await expect.poll(() => service.requests.map((r) => r.body)).toEqual(['{"volumeNormalization":true}']);
  });
});

describe("presets and profiles", () => {
  it("a name is cut to 32 characters as typed and saved trimmed; a name of spaces cannot be saved", () => {
    useAudioEffectsStore.getState().update({ enabled: true });
    render(<SoundSettings />);
    const field = screen.getByRole("textbox", { name: "New preset name" });
    const save = field.closest("form")!.querySelector("button[type=submit]")!;
    fireEvent.change(field, { target: { value: "   " } });
    expect(save).toBeDisabled();
    fireEvent.change(field, { target: { value: "x".repeat(40) } });
    expect(field).toHaveValue("x".repeat(32));
    fireEvent.click(save);
    expect(useAudioEffectsStore.getState().customPresets.map((p) => p.name)).toEqual(["x".repeat(32)]);
    expect(field).toHaveValue("");
    expect(screen.getByRole("button", { name: "x".repeat(32) })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: `Delete preset ${"x".repeat(32)}` }));
    expect(useAudioEffectsStore.getState().customPresets).toEqual([]);
  });

  it("the save buttons are disabled at 20 presets and at 10 profiles", () => {
    const store = useAudioEffectsStore.getState();
    for (let i = 0; i < 20; i += 1) store.savePreset(`P${i}`);
    for (let i = 0; i < 10; i += 1) store.saveProfile(`S${i}`);
    render(<SoundSettings />);
    for (const name of ["New preset name", "New profile name"]) {
      const field = screen.getByRole("textbox", { name });
      fireEvent.change(field, { target: { value: "One more" } });
      expect(field.closest("form")!.querySelector("button[type=submit]")).toBeDisabled();
    }
  });
});

describe("the rest of the panel", () => {
  it("spatial sound shows the chosen hint and the amount only when on", () => {
    render(<SoundSettings />);
    expect(screen.getByText("The sound as mixed.")).toBeInTheDocument();
    expect(screen.queryByRole("slider", { name: "Amount" })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("radio", { name: "Hall" }));
    expect(effects()).toMatchObject({ spatial: "hall", enabled: true });
    expect(screen.getByText("The long tail of a concert hall.")).toBeInTheDocument();
    expect(slider("Amount")).toBeInTheDocument();
  });

  it("the advanced editor opens ten labelled bands whose fields set frequency and width", () => {
    render(<SoundSettings />);
    const toggle = screen.getByRole("button", { name: /Advanced: band frequencies and widths/ });
    expect(toggle).toHaveAttribute("aria-expanded", "false");
    fireEvent.click(toggle);
    expect(toggle).toHaveAttribute("aria-expanded", "true");
    expect(screen.getAllByRole("group", { name: /^Band \d+$/ })).toHaveLength(10);
    const band3 = screen.getByRole("group", { name: "Band 3" });
    fireEvent.change(within(band3).getByRole("spinbutton", { name: "Hz" }), { target: { value: "150" } });
    fireEvent.change(within(band3).getByRole("spinbutton", { name: "Width (Q)" }), { target: { value: "2.5" } });
    expect(effects().bands[2]).toMatchObject({ frequency: 150, q: 2.5 });
  });

  it.each([
    ["idle", ""],
    ["saving", "Saving…"],
    ["saved", "Saved to your account"],
    ["failed", "Saved on this device only"],
  ] as const)("the save status %s reads %o", (saving, text) => {
    useAudioEffectsStore.setState({ saving });
    render(<SoundSettings compact />);
    expect(screen.getByRole("status")).toHaveTextContent(text === "" ? /^$/ : text);
  });
});
