// @vitest-environment node
import { describe, expect, it } from "vitest";
import { useSidePanelStore } from "./sidePanels";

describe("side panels", () => {
  it("never shows the queue and the now-playing panel together", () => {
    const store = useSidePanelStore.getState();
    const panels = () => {
      const { queuePanelOpen, nowPlayingPanelOpen } = useSidePanelStore.getState();
      return { queuePanelOpen, nowPlayingPanelOpen };
    };
    store.toggleNowPlayingPanel();
    store.toggleQueuePanel();
    expect(panels()).toEqual({ queuePanelOpen: true, nowPlayingPanelOpen: false });
    store.toggleQueuePanel();
    expect(panels()).toEqual({ queuePanelOpen: false, nowPlayingPanelOpen: false });
    store.openQueuePanel();
    store.toggleNowPlayingPanel();
    expect(panels()).toEqual({ queuePanelOpen: false, nowPlayingPanelOpen: true });
  });
});
