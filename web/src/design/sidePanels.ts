import { create } from "zustand";

// Which of the layout's side panels is open beside the main area: the queue or the now-playing
// panel, never both. Nothing here is stored: panels start closed. The layout frames the panels
// (app/layout) and makes room for them; the features whose contents they show, and the player
// bar's buttons, open and close them here.

export interface SidePanelState {
  queuePanelOpen: boolean;
  nowPlayingPanelOpen: boolean;
  toggleQueuePanel(): void;
  openQueuePanel(): void;
  closeQueuePanel(): void;
  toggleNowPlayingPanel(): void;
  closeNowPlayingPanel(): void;
}

export const useSidePanelStore = create<SidePanelState>()((set) => ({
  queuePanelOpen: false,
  nowPlayingPanelOpen: false,
  toggleQueuePanel: () => set((s) => ({ queuePanelOpen: !s.queuePanelOpen, nowPlayingPanelOpen: false })),
  openQueuePanel: () => set({ queuePanelOpen: true, nowPlayingPanelOpen: false }),
  closeQueuePanel: () => set({ queuePanelOpen: false }),
  toggleNowPlayingPanel: () => set((s) => ({ nowPlayingPanelOpen: !s.nowPlayingPanelOpen, queuePanelOpen: false })),
  closeNowPlayingPanel: () => set({ nowPlayingPanelOpen: false }),
}));
