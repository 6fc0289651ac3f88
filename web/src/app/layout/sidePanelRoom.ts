import { useEffect, useSyncExternalStore } from "react";
import { useLibraryStore } from "@/features/library";
import { useSidePanelStore } from "@/design";

/**
 * Below this window width an open library sidebar (at least 280 px), a side panel (up to 340 px)
 * and the main area cannot all stay readable side by side.
 */
export const sidePanelRoomQuery = "(max-width: 1179px)";

function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (notify) => {
      if (typeof window.matchMedia !== "function") return () => undefined;
      const list = window.matchMedia(query);
      list.addEventListener("change", notify);
      return () => list.removeEventListener("change", notify);
    },
    () => typeof window.matchMedia === "function" && window.matchMedia(query).matches,
  );
}

/**
 * On a narrow window the sidebar and a side panel take turns: opening the queue or the
 * now-playing panel folds the sidebar to its icon rail (and unfolds it again when the panel
 * closes), and opening the sidebar from the rail closes the panel.
 */
export function useSidePanelRoom(): void {
  const panelOpen = useSidePanelStore((s) => s.queuePanelOpen || s.nowPlayingPanelOpen);
  const narrow = useMediaQuery(sidePanelRoomQuery);
  const crowded = panelOpen && narrow;

  useEffect(() => {
    if (!crowded) return;
    const before = useLibraryStore.getState();
    const folded = !before.isCollapsed;
    if (folded) before.setCollapsed(true);
    const unsubscribe = useLibraryStore.subscribe((state) => {
      if (state.isCollapsed) return;
      const ui = useSidePanelStore.getState();
      ui.closeQueuePanel();
      ui.closeNowPlayingPanel();
    });
    return () => {
      unsubscribe();
      const now = useLibraryStore.getState();
      if (folded && now.isCollapsed) {
        if (before.isExpanded) now.setExpanded(true);
        else now.setCollapsed(false);
      }
    };
  }, [crowded]);
}
