import { afterEach, describe, expect, it, vi } from "vitest";
import { usePlayerStore } from "@/features/player";
import { swapFullScreenToggle } from "./realtime";

describe("the full-screen toggle while signed in", () => {
  afterEach(() => vi.restoreAllMocks());

  it("opens the view with the window in full screen, leaves through the window, and puts the old toggle back", async () => {
    const original = usePlayerStore.getState().toggleFullScreen;
    const enter = vi.fn(async () => {});
    const exit = vi.fn(async () => usePlayerStore.getState().setIsFullScreen(false));
    const restore = swapFullScreenToggle(enter, exit);
    await usePlayerStore.getState().toggleFullScreen();
    expect(usePlayerStore.getState().isFullScreen).toBe(true);
    expect(enter).toHaveBeenCalledTimes(1);
    await usePlayerStore.getState().toggleFullScreen();
    expect(exit).toHaveBeenCalledTimes(1);
    expect(usePlayerStore.getState().isFullScreen).toBe(false);
    restore();
    expect(usePlayerStore.getState().toggleFullScreen).toBe(original);
  });
});
