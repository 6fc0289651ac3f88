import { create } from "zustand";

interface MiniPlayerState {
  /** True while the window shows the mini player instead of the main layout. */
  active: boolean;
  busy: boolean;
}

export const useMiniPlayer = create<MiniPlayerState>()(() => ({ active: false, busy: false }));

export function MiniPlayerView() {
  return (
    <section aria-label="MiniPlayerView" className="flex h-screen items-center justify-center">
      <h1 className="text-lg font-semibold">MiniPlayerView</h1>
    </section>
  );
}

/** Leaves the mini player when it shows, else enters it; the window's own change comes with the mini player. */
export async function toggleMiniPlayer(): Promise<void> {
  useMiniPlayer.setState((state) => ({ active: !state.active }));
}
