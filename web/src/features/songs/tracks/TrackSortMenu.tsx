// The sort button above a song list and its menu of sort options.
import { ArrowDownUp, Check, ChevronDown } from "lucide-react";
import { useRef } from "react";
import { cn, ContextMenu, useContextMenu } from "@/design";
import { trackSortOptions, type TrackSortKey } from "./trackSort";

const menuWidth = 224;

export function TrackSortMenu({ sort, onChange, withCustom = true }: { sort: TrackSortKey; onChange: (key: TrackSortKey) => void; withCustom?: boolean }) {
  const menu = useContextMenu();
  const button = useRef<HTMLButtonElement>(null);
  const options = trackSortOptions.filter((option) => withCustom || option.key !== "custom");
  const current = trackSortOptions.find((option) => option.key === sort) ?? trackSortOptions[0];
  const isOpen = menu.state !== null;

  const open = () => {
    const rect = button.current?.getBoundingClientRect();
    if (!rect) return;
    menu.open(
      { preventDefault: () => undefined, clientX: rect.right - menuWidth, clientY: rect.bottom + 8 },
      options.map((option) => ({
        id: `sort-${option.key}`,
        label: option.label,
        icon: option.key === sort ? Check : undefined,
        onSelect: () => onChange(option.key),
      })),
    );
  };

  return (
    <div className="flex justify-end">
      <button
        ref={button}
        type="button"
        aria-label={`Sort songs: ${current.label}`}
        aria-haspopup="menu"
        aria-expanded={isOpen}
        onClick={() => (isOpen ? menu.close() : open())}
        className="flex items-center gap-2 rounded-md px-3 py-1.5 text-sm text-textMuted outline-none hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand"
      >
        <ArrowDownUp aria-hidden className="size-4" />
        <span>{current.label}</span>
        <ChevronDown aria-hidden className={cn("size-4 transition-transform motion-reduce:transition-none", isOpen && "rotate-180")} />
      </button>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}
