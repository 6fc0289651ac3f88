import { useId } from "react";

/** A labelled range input with its value shown at the right of the label. */
export function SettingSlider({
  label,
  value,
  min,
  max,
  step,
  display,
  hint,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  display: string;
  hint?: string;
  onChange: (value: number) => void;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-2 py-3">
      <div className="flex items-center justify-between text-sm">
        <label htmlFor={id} className="font-semibold">
          {label}
        </label>
        <span className="tabular-nums text-textMuted">{display}</span>
      </div>
      {hint && <p className="text-xs text-textMuted">{hint}</p>}
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-valuetext={display}
        onChange={(event) => onChange(Number(event.target.value))}
        className="w-full accent-brandBright focus-visible:outline-2 focus-visible:outline-brandBright"
      />
    </div>
  );
}
