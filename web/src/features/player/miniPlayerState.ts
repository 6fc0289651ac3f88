// Whether the window shows the mini player.
import { create } from "zustand";

interface MiniPlayerState {
  /** True while the window shows the mini player instead of the main layout. */
  active: boolean;
  /** True while a switch runs; other switch requests do nothing meanwhile. */
  busy: boolean;
}

export const useMiniPlayer = create<MiniPlayerState>()(() => ({ active: false, busy: false }));


/** Where the window's size and state from before the mini player are kept while it shows. */
export const miniWindowKey = "tarvello:mini-player-window";
