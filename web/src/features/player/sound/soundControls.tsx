// The sound panel's building blocks: a labelled slider, a row of equal choices and the
// equaliser's response curve.
import { useId, useMemo, useRef, type KeyboardEvent } from "react";
import { cn } from "@/design";
import { equalizerResponse, logFrequencies } from "../audioEffects";
import { useAudioEffectsStore } from "../audioEffectsStore";
import { curvePath, sliderResetValue } from "./soundFormats";

export interface SliderRowProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  /** The reading at the right of the label. */
  display: string;
  onChange: (value: number) => void;
  hint?: string;
}

/** A labelled slider with its reading; a double click puts it back to its resting value. */
export function SliderRow({ label, value, min, max, step, display, onChange, hint }: SliderRowProps) {
  const id = useId();
  const hintId = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between text-sm">
        <label htmlFor={id} className="font-semibold">
          {label}
        </label>
        <span className="tabular-nums text-textMuted">{display}</span>
      </div>
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-valuetext={display}
        aria-describedby={hint ? hintId : undefined}
        onChange={(event) => onChange(Number(event.target.value))}
        onDoubleClick={() => onChange(sliderResetValue(min, max))}
        className="focus-ring w-full cursor-pointer accent-brandBright"
      />
      {hint && (
        <p id={hintId} className="text-xs text-textMuted">
          {hint}
        </p>
      )}
    </div>
  );
}

export interface SegmentedControlProps<T extends string> {
  options: readonly { id: T; label: string }[];
  value: T;
  onChange: (id: T) => void;
  /** The group's accessible name. */
  label: string;
}

/** A radio group of equal-width buttons; the arrow keys move the choice. */
export function SegmentedControl<T extends string>({ options, value, onChange, label }: SegmentedControlProps<T>) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const move = (event: KeyboardEvent, at: number) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = (at + step + options.length) % options.length;
    onChange(options[next]!.id);
    refs.current[next]?.focus();
  };
  return (
    <div role="radiogroup" aria-label={label} className="grid auto-cols-fr grid-flow-col gap-1 rounded-full bg-white/6 p-1">
      {options.map((option, at) => {
        const checked = option.id === value;
        return (
          <button
            key={option.id}
            ref={(element) => {
              refs.current[at] = element;
            }}
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={checked ? 0 : -1}
            onClick={() => onChange(option.id)}
            onKeyDown={(event) => move(event, at)}
            className={cn(
              "focus-ring rounded-full px-3 py-1.5 text-sm font-semibold transition-colors",
              checked ? "bg-brandBright text-black" : "text-textMuted hover:text-textBase",
            )}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

const curveFrequencies = logFrequencies(96);

/** The equaliser's response over the audible range, drawn from the current settings. */
export function EqualizerCurve() {
  const effects = useAudioEffectsStore((state) => state.effects);
  const gradientId = useId();
  const path = useMemo(() => curvePath(equalizerResponse(effects, curveFrequencies)), [effects]);
  const enabled = effects.enabled;
  return (
    <svg
      role="img"
      aria-label="Equalizer curve"
      viewBox="0 0 100 100"
      preserveAspectRatio="none"
      data-enabled={enabled}
      className="h-28 w-full overflow-visible"
    >
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="var(--color-brandBright)" stopOpacity={0.28} />
          <stop offset="100%" stopColor="var(--color-brandBright)" stopOpacity={0} />
        </linearGradient>
      </defs>
      <line x1="0" y1="50" x2="100" y2="50" stroke="currentColor" strokeOpacity={0.15} strokeWidth={0.5} vectorEffect="non-scaling-stroke" />
      <path data-part="fill" d={`${path} L100 100 L0 100 Z`} fill={`url(#${gradientId})`} opacity={enabled ? 1 : 0.35} />
      <path
        data-part="line"
        d={path}
        fill="none"
        stroke={enabled ? "var(--color-brandBright)" : "rgba(255,255,255,0.35)"}
        strokeWidth={2}
        vectorEffect="non-scaling-stroke"
        strokeLinejoin="round"
      />
    </svg>
  );
}
