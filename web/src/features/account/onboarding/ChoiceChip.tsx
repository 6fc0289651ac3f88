import { cn } from "@/design";

/** A pill that toggles one choice; marked as pressed when chosen. */
export function ChoiceChip({
  label,
  selected,
  disabled = false,
  onToggle,
}: {
  label: string;
  selected: boolean;
  disabled?: boolean;
  onToggle: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      disabled={disabled}
      onClick={onToggle}
      className={cn(
        "rounded-full px-4 py-2 text-sm font-semibold ring-1 ring-inset transition-colors duration-200 outline-none",
        "focus-visible:ring-2 focus-visible:ring-brandBright",
        selected ? "bg-textBase text-black ring-transparent" : "bg-white/6 text-textBase ring-white/12 hover:bg-white/10",
        disabled && "cursor-not-allowed opacity-40",
      )}
    >
      {label}
    </button>
  );
}
