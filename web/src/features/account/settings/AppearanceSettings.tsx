import { Loader2 } from "lucide-react";
import { useId } from "react";
import { cn } from "@/design";
import { useImageSlotUpload } from "@/features/library";
import {
  accentOptions,
  accentRgb,
  appearanceRanges,
  gradientOptions,
  gradientStops,
  useAppearanceStore,
  type BackgroundKind,
  type CardStyle,
  type PlayerStyle,
  type ThemeMode,
} from "@/design/appearance";
import { SegmentedControl, type SegmentOption } from "./SegmentedControl";
import { SectionHeading } from "./SettingsSection";
import { SettingSlider } from "./SettingSlider";

const themeOptions: SegmentOption<ThemeMode>[] = [
  { value: "dark", label: "Dark" },
  { value: "light", label: "Light" },
  { value: "system", label: "System" },
];
const cardOptions: SegmentOption<CardStyle>[] = [
  { value: "glass", label: "Glass" },
  { value: "solid", label: "Solid" },
  { value: "outline", label: "Outline" },
];
const playerOptions: SegmentOption<PlayerStyle>[] = [
  { value: "floating", label: "Floating" },
  { value: "docked", label: "Docked" },
];

export const savingStatusTexts = { idle: "", saving: "Saving…", saved: "Saved to your account", failed: "Saved on this device only" } as const;

export function glassLabel(intensity: number): string {
  if (intensity < 0.25) return "Frosted";
  if (intensity > 0.75) return "Clear";
  return "Balanced";
}

function hexOf(channels: string): string {
  return "#" + channels.split(" ").map((n) => Number(n).toString(16).padStart(2, "0")).join("");
}

export function AppearanceSettings() {
  const value = useAppearanceStore((state) => state.value);
  const saving = useAppearanceStore((state) => state.saving);
  const update = useAppearanceStore((state) => state.update);
  const reset = useAppearanceStore((state) => state.reset);
  const accentLabel = useId();
  const gradientLabel = useId();
  const image = useImageSlotUpload({
    slot: "background",
    frame: false,
    onChange: (url) => update(url ? { background: "image", backgroundImageUrl: url } : { backgroundImageUrl: null }),
  });

  const hasImage = value.backgroundImageUrl !== null;
  // A stored "image" background without its picture draws the playing artwork.
  const background: BackgroundKind = value.background === "image" && !hasImage ? "artwork" : value.background;
  const backgroundOptions: SegmentOption<BackgroundKind>[] = [
    { value: "artwork", label: "Playing artwork" },
    { value: "gradient", label: "Gradient" },
    { value: "solid", label: "Solid" },
    ...(hasImage ? [{ value: "image" as const, label: "My image" }] : []),
  ];
  const isPreset = accentOptions.some((option) => option.id === value.accent);
  const pickerValue = isPreset ? hexOf(accentRgb(value.accent)) : value.accent;

  return (
    <section aria-labelledby="appearance-heading" className="flex flex-col gap-2">
      <SectionHeading id="appearance-heading" title="Appearance" line="Follows you on the web and Windows. On Android, the background settings apply." />
      <SegmentedControl label="Theme" value={value.mode} options={themeOptions} onChange={(mode) => update({ mode })} />

      <div className="flex flex-col gap-2 py-2">
        <span className="text-sm font-semibold">Accent</span>
        <div className="flex flex-wrap items-center gap-3">
          <span id={accentLabel} className="sr-only">
            Accent colour
          </span>
          <div role="radiogroup" aria-labelledby={accentLabel} className="flex flex-wrap gap-2">
            {accentOptions.map((option) => (
              <button
                key={option.id}
                type="button"
                role="radio"
                aria-checked={value.accent === option.id}
                aria-label={option.name}
                onClick={() => update({ accent: option.id })}
                style={{ backgroundColor: option.hex }}
                className={cn(
                  "h-8 w-8 rounded-full ring-offset-2 ring-offset-[rgb(12_13_18)] outline-none in-data-[theme=light]:ring-offset-[rgb(255_255_255)] focus-visible:ring-2 focus-visible:ring-white",
                  value.accent === option.id && "ring-2 ring-white",
                )}
              />
            ))}
          </div>
          <label className={cn("flex items-center gap-2 rounded-full px-2 py-1 text-xs", !isPreset && "ring-2 ring-white")}>
            <input
              type="color"
              aria-label="Custom accent colour"
              value={pickerValue}
              onChange={(event) => update({ accent: event.target.value.toLowerCase() })}
              className="h-8 w-8 cursor-pointer rounded-full border-0 bg-transparent"
            />
            <span aria-hidden="true">Custom</span>
          </label>
        </div>
      </div>

      <SegmentedControl label="Background" value={background} options={backgroundOptions} onChange={(next) => update({ background: next })} />
      {background === "gradient" && (
        <div className="flex flex-col gap-2 py-2">
          <span id={gradientLabel} className="text-sm font-semibold">
            Gradient
          </span>
          <div role="radiogroup" aria-labelledby={gradientLabel} className="grid grid-cols-3 gap-2 sm:grid-cols-4">
            {gradientOptions.map((option) => (
              <button
                key={option.id}
                type="button"
                role="radio"
                aria-checked={value.gradientId === option.id}
                onClick={() => update({ gradientId: option.id })}
                className={cn(
                  "flex h-16 items-end rounded-[12px] p-2 text-xs font-semibold text-[#fff] outline-none focus-visible:ring-2 focus-visible:ring-white",
                  value.gradientId === option.id && "ring-2 ring-white",
                )}
                style={{ background: `linear-gradient(155deg, ${gradientStops(option.id).join(", ")})` }}
              >
                {option.name}
              </button>
            ))}
          </div>
        </div>
      )}
      <div className="flex flex-wrap items-center gap-3 py-2">
        <button type="button" onClick={image.choose} disabled={image.busy} className="inline-flex items-center gap-2 rounded-full bg-white/8 px-4 py-2 text-sm font-semibold outline-none hover:bg-white/12 focus-visible:ring-2 focus-visible:ring-brandBright">
          {image.busy && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
          {hasImage ? "Change my image" : "Use my own image"}
        </button>
        {hasImage && (
          <button type="button" onClick={() => void image.remove()} disabled={image.busy} className="rounded-full px-4 py-2 text-sm font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright">
            Remove
          </button>
        )}
        {image.error && (
          <span role="alert" className="text-sm text-[#ff9aa5] in-data-[theme=light]:text-[#b3263a]">
            {image.error}
          </span>
        )}
        {image.elements}
      </div>
      {(background === "artwork" || background === "image") && (
        <SettingSlider
          label="Background blur"
          value={value.backgroundBlur}
          min={appearanceRanges.backgroundBlur.min}
          max={appearanceRanges.backgroundBlur.max}
          step={1}
          display={`${value.backgroundBlur}px`}
          onChange={(backgroundBlur) => update({ backgroundBlur })}
        />
      )}
      {background !== "solid" && (
        <SettingSlider
          label="Background dimming"
          value={value.backgroundDim}
          min={appearanceRanges.backgroundDim.min}
          max={appearanceRanges.backgroundDim.max}
          step={0.05}
          display={`${Math.round(value.backgroundDim * 100)}%`}
          onChange={(backgroundDim) => update({ backgroundDim })}
        />
      )}
      <SettingSlider
        label="Glass"
        value={value.glassIntensity}
        min={appearanceRanges.glassIntensity.min}
        max={appearanceRanges.glassIntensity.max}
        step={0.05}
        display={glassLabel(value.glassIntensity)}
        onChange={(glassIntensity) => update({ glassIntensity })}
      />
      <SegmentedControl label="Cards" value={value.cardStyle} options={cardOptions} onChange={(cardStyle) => update({ cardStyle })} />
      <SegmentedControl label="Player" value={value.playerStyle} options={playerOptions} onChange={(playerStyle) => update({ playerStyle })} />
      <div className="flex items-center gap-4 pt-3">
        <button type="button" onClick={reset} className="rounded-full px-4 py-2 text-sm font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright">
          Reset appearance
        </button>
        <p aria-live="polite" className="text-sm text-textMuted">
          {savingStatusTexts[saving]}
        </p>
      </div>
    </section>
  );
}
