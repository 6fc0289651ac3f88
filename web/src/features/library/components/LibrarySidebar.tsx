import { LibraryIcon } from "@/design";
import { useLibraryStore } from "../libraryStore";

// The library's place beside the main area. It holds only the way to the library until the
// library's own sidebar is drawn here.

export function LibrarySidebar() {
  const collapsed = useLibraryStore((s) => s.isCollapsed);
  const expanded = useLibraryStore((s) => s.isExpanded);
  const setCollapsed = useLibraryStore((s) => s.setCollapsed);
  const setExpanded = useLibraryStore((s) => s.setExpanded);
  return (
    <nav aria-label="Your Library" data-testid="library-sidebar" className="liquid-sidebar flex h-full flex-col gap-2 overflow-hidden rounded-[12px] p-3">
      <button
        type="button"
        onClick={() => setCollapsed(!collapsed)}
        aria-label={collapsed ? "Open Your Library" : "Collapse Your Library"}
        className="focus-ring flex items-center gap-3 rounded-[8px] px-2 py-2 font-bold text-textMuted hover:text-textBase"
      >
        <LibraryIcon width={24} height={24} aria-hidden="true" />
        {!collapsed && <span className="truncate">Your Library</span>}
      </button>
      {!collapsed && (
        <button
          type="button"
          onClick={() => setExpanded(!expanded)}
          className="focus-ring self-start rounded-full px-3 py-1 text-[13px] font-semibold text-textMuted hover:bg-white/8 hover:text-textBase"
        >
          {expanded ? "Show less" : "Show more"}
        </button>
      )}
    </nav>
  );
}
