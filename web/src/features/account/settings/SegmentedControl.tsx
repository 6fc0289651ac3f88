import { useId, useRef, type KeyboardEvent } from "react";
import { cn } from "@/design";

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

/** A labelled radio group drawn as a row of pills; arrow keys move the choice as in any radio group. */
export function SegmentedControl<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
}) {
  const labelId = useId();
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const index = options.findIndex((option) => option.value === value);
  const move = (event: KeyboardEvent, at: number) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = (at + step + options.length) % options.length;
    onChange(options[next].value);
    refs.current[next]?.focus();
  };
  return (
    <div className="flex flex-col gap-2 py-2">
      <span id={labelId} className="text-sm font-semibold">
        {label}
      </span>
      <div role="radiogroup" aria-labelledby={labelId} className="flex flex-wrap gap-2">
        {options.map((option, at) => {
          const checked = option.value === value;
          return (
            <button
              key={option.value}
              ref={(element) => {
                refs.current[at] = element;
              }}
              type="button"
              role="radio"
              aria-checked={checked}
              tabIndex={checked || (index < 0 && at === 0) ? 0 : -1}
              onClick={() => onChange(option.value)}
              onKeyDown={(event) => move(event, at)}
              className={cn(
                "rounded-full px-4 py-1.5 text-sm font-semibold ring-1 ring-inset outline-none transition-colors",
                "focus-visible:ring-2 focus-visible:ring-brandBright",
                checked ? "bg-[#fff] text-[#000] ring-transparent" : "bg-white/6 text-textBase ring-white/12 hover:bg-white/10",
              )}
            >
              {option.label}
            </button>
          );
        })}
      </div>
    </div>
  );
}
