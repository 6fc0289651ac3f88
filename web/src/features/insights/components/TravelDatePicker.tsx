import { useCallback, useEffect, useRef, useState, type ComponentType } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { cn } from "@/design";
import { mondayOffset, shortDate } from "../lib/dates";
import { daysInMonth, monthTitle, shiftMonthKey } from "../lib/monthKeys";
import { focusRing, useDismiss } from "./ui";

export interface TravelDatePickerProps {
  value: string;
  min: string | null;
  max: string;
  onChange: (date: string) => void;
  icon: ComponentType<{ size?: number; "aria-hidden"?: boolean | "true" }>;
}

/** A button showing the date that opens a one-month calendar. */
export function TravelDatePicker({ value, min, max, onChange, icon: Icon }: TravelDatePickerProps) {
  const [open, setOpen] = useState(false);
  const [month, setMonth] = useState(value.slice(0, 7));
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => setMonth(value.slice(0, 7)), [value]);
  useDismiss(open, root, useCallback(() => setOpen(false), []));
  const shown = shortDate(value);
  const canGoBack = min === null || `${month}-01` > min;
  const canGoOn = `${month}-31` < max;
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-label={`Travel to a date, now ${shown}`}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className={cn("flex items-center gap-2 rounded-full bg-white/8 px-4 py-2 text-sm text-textBright hover:bg-white/12", focusRing)}
      >
        <Icon size={16} aria-hidden="true" />
        {shown}
      </button>
      {open ? (
        <div role="dialog" aria-label="Pick a date" className="absolute right-0 z-30 mt-2 w-72 rounded-2xl border border-white/10 bg-neutral-900 p-3 shadow-xl">
          <div className="mb-2 flex items-center justify-between">
            <button type="button" aria-label="Previous month" disabled={!canGoBack} onClick={() => setMonth(shiftMonthKey(month, -1))} className={cn("rounded-full p-1 disabled:opacity-30", focusRing)}>
              <ChevronLeft size={16} aria-hidden="true" />
            </button>
            <span className="text-sm font-semibold text-textBright">{monthTitle(month)}</span>
            <button type="button" aria-label="Next month" disabled={!canGoOn} onClick={() => setMonth(shiftMonthKey(month, 1))} className={cn("rounded-full p-1 disabled:opacity-30", focusRing)}>
              <ChevronRight size={16} aria-hidden="true" />
            </button>
          </div>
          <div className="grid grid-cols-7 gap-1 text-center text-caption">
            {["M", "T", "W", "T", "F", "S", "S"].map((d, i) => (
              <span key={i} aria-hidden="true" className="text-textMuted">
                {d}
              </span>
            ))}
            {Array.from({ length: mondayOffset(`${month}-01`) }, (_, i) => (
              <span key={`b${i}`} />
            ))}
            {Array.from({ length: daysInMonth(month) }, (_, i) => {
              const date = `${month}-${String(i + 1).padStart(2, "0")}`;
              return (
                <button
                  key={date}
                  type="button"
                  aria-label={shortDate(date)}
                  aria-pressed={date === value}
                  disabled={date > max || (min !== null && date < min)}
                  onClick={() => {
                    onChange(date);
                    setOpen(false);
                  }}
                  className={cn(
                    "rounded-md py-1 hover:bg-white/10 disabled:opacity-30",
                    date === value && "bg-brand text-black",
                    date === max && "outline outline-1 outline-brand",
                    focusRing,
                  )}
                >
                  {i + 1}
                </button>
              );
            })}
          </div>
        </div>
      ) : null}
    </div>
  );
}
