import { useCallback, useEffect, useRef, useState, type ComponentType, type KeyboardEvent } from "react";
import { Check, ChevronDown } from "lucide-react";
import { cn } from "@/design";
import { focusRing, useDismiss } from "./ui";

export interface CompareOption {
  value: string;
  label: string;
  hint?: string;
  color?: string;
  disabled?: boolean;
}

export interface ComparePickerProps {
  value: string;
  options: readonly CompareOption[];
  placeholder: string;
  onChange: (value: string) => void;
  icon: ComponentType<{ size?: number; "aria-hidden"?: boolean | "true" }>;
  label: string;
}

/** The next enabled option from `from` in the direction `step`, wrapping around. */
export function nextEnabled(options: readonly CompareOption[], from: number, step: 1 | -1): number {
  for (let n = 1; n <= options.length; n += 1) {
    const i = (((from + step * n) % options.length) + options.length) % options.length;
    if (!options[i].disabled) return i;
  }
  return from;
}

/** A button that opens a list of options with colour dots, by mouse or keyboard. */
export function ComparePicker({ value, options, placeholder, onChange, icon: Icon, label }: ComparePickerProps) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const chosen = options.find((o) => o.value === value);

  useEffect(() => {
    if (open) list.current?.focus();
  }, [open]);
  useDismiss(open, root, useCallback(() => setOpen(false), []));

  const openList = () => {
    setActive(Math.max(0, options.findIndex((o) => o.value === value)));
    setOpen(true);
  };
  const choose = (option: CompareOption) => {
    if (option.disabled) return;
    onChange(option.value);
    setOpen(false);
  };
  const onButtonKey = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      openList();
    }
  };
  const onListKey = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setActive((i) => nextEnabled(options, i, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (options[active]) choose(options[active]);
    } else if (event.key === "Escape") {
      setOpen(false);
    }
  };

  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={`${label}: ${chosen?.label ?? placeholder}`}
        onClick={() => (open ? setOpen(false) : openList())}
        onKeyDown={onButtonKey}
        className={cn("flex items-center gap-2 rounded-full bg-white/8 px-4 py-2 text-sm text-textBright hover:bg-white/12", focusRing)}
      >
        <Icon size={16} aria-hidden="true" />
        <span className="h-2.5 w-2.5 rounded-full" style={{ background: chosen?.color ?? "transparent" }} aria-hidden="true" />
        {chosen?.label ?? placeholder}
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open ? (
        <ul
          ref={list}
          role="listbox"
          tabIndex={-1}
          aria-label={label}
          aria-activedescendant={`compare-${active}`}
          onKeyDown={onListKey}
          className="absolute z-30 mt-2 max-h-[288px] w-64 overflow-y-auto rounded-xl border border-white/10 bg-neutral-900 p-1 shadow-xl outline-none"
        >
          {options.map((option, i) => (
            <li
              key={option.value}
              id={`compare-${i}`}
              role="option"
              aria-selected={option.value === value}
              aria-disabled={option.disabled || undefined}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => choose(option)}
              onMouseEnter={() => !option.disabled && setActive(i)}
              className={cn(
                "flex cursor-pointer items-center gap-2 rounded-lg px-3 py-2 text-sm",
                i === active && "bg-white/10",
                option.disabled && "cursor-not-allowed opacity-40",
              )}
            >
              <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ background: option.color ?? "transparent" }} aria-hidden="true" />
              <span className="min-w-0 flex-1 truncate text-textBright">{option.label}</span>
              {option.hint ? <span className="text-caption text-textMuted">{option.hint}</span> : null}
              {option.value === value ? <Check size={14} aria-hidden="true" /> : null}
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
