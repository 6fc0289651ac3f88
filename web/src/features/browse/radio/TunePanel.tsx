import type { RadioMixFilter, RadioSelection, RadioTune, RadioVariety } from "@/api/contracts";
import { cn } from "@/design";
import { capitalise, mixFilterLabels, mixFilters } from "./tune";

const varieties: RadioVariety[] = ["low", "medium", "high"];
const selections: RadioSelection[] = ["familiar", "blend", "discover"];

/** A row of choices with the radio-group pattern: arrow keys move and choose. */
export function ChoiceGroup<T extends string>({
  label,
  options,
  value,
  onChange,
  render,
}: {
  label: string;
  options: readonly T[];
  value: T;
  onChange: (value: T) => void;
  render?: (option: T) => React.ReactNode;
}) {
  const move = (event: React.KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = options[(index + step + options.length) % options.length];
    onChange(next);
    const buttons = (event.currentTarget.parentElement?.querySelectorAll("[role=radio]") ?? []) as NodeListOf<HTMLElement>;
    buttons[(index + step + options.length) % options.length]?.focus();
  };
  return (
    <div role="radiogroup" aria-label={label} className="grid grid-cols-3 gap-2">
      {options.map((option, index) => (
        <button
          key={option}
          type="button"
          role="radio"
          aria-checked={value === option}
          tabIndex={value === option ? 0 : -1}
          onClick={() => onChange(option)}
          onKeyDown={(event) => move(event, index)}
          className={cn(
            "flex flex-col items-center gap-1 rounded-xl px-3 py-2 text-sm font-semibold outline-none ring-1 ring-inset focus-visible:ring-2 focus-visible:ring-brand",
            value === option ? "bg-white/12 text-textBright ring-white/30" : "text-textMuted ring-white/8 hover:text-textBright",
          )}
        >
          {render?.(option)}
          {capitalise(option)}
        </button>
      ))}
    </div>
  );
}

function SelectionRings({ count }: { count: number }) {
  return (
    <svg aria-hidden viewBox="0 0 48 48" className="size-8">
      {Array.from({ length: count }, (_, i) => (
        <circle
          key={i}
          cx="24"
          cy="24"
          r={6 + 5 * i}
          fill="none"
          stroke="currentColor"
          strokeWidth="1.5"
          strokeDasharray={i % 2 === 1 ? "3 3" : undefined}
          opacity={1 - 0.12 * i}
        />
      ))}
    </svg>
  );
}

export function TunePanel({ tune, onChange, disabled = false }: { tune: RadioTune; onChange: (tune: RadioTune) => void; disabled?: boolean }) {
  const toggleFilter = (filter: RadioMixFilter) =>
    onChange({ ...tune, filters: tune.filters.includes(filter) ? tune.filters.filter((f) => f !== filter) : [...tune.filters, filter] });
  return (
    <div className={cn("flex flex-col gap-5", disabled && "pointer-events-none opacity-50")} inert={disabled || undefined}>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-bold text-textBright">Artist variety</h3>
        <ChoiceGroup label="Artist variety" options={varieties} value={tune.variety} onChange={(variety) => onChange({ ...tune, variety })} />
      </div>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-bold text-textBright">Song selection</h3>
        <ChoiceGroup
          label="Song selection"
          options={selections}
          value={tune.selection}
          onChange={(selection) => onChange({ ...tune, selection })}
          render={(option) => <SelectionRings count={selections.indexOf(option) + 2} />}
        />
      </div>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-bold text-textBright">Filters</h3>
        <div className="flex flex-wrap gap-2">
          {mixFilters.map((filter) => (
            <button
              key={filter}
              type="button"
              aria-pressed={tune.filters.includes(filter)}
              onClick={() => toggleFilter(filter)}
              className={cn(
                "rounded-full px-3 py-1 text-sm font-semibold outline-none ring-1 ring-inset focus-visible:ring-2 focus-visible:ring-brand",
                tune.filters.includes(filter) ? "bg-brand text-black ring-brand" : "text-textMuted ring-white/15 hover:text-textBright",
              )}
            >
              {mixFilterLabels[filter]}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
