import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "../playerStore";

// The player's side panels and full-screen view in the layout. They hold only what the layout
// needs to place them until the queue and the now-playing views are drawn here.

export function QueuePanel() {
  const open = useUIStore((s) => s.queuePanelOpen);
  if (!open) return null;
  return <aside aria-label="Queue" data-testid="queue-panel" className="liquid-panel hidden w-80 shrink-0 rounded-[12px] md:block" />;
}

export function NowPlayingPanel() {
  const open = useUIStore((s) => s.nowPlayingPanelOpen);
  if (!open) return null;
  return <aside aria-label="Now playing" data-testid="now-playing-panel" className="liquid-panel hidden w-80 shrink-0 rounded-[12px] md:block" />;
}

export function NowPlayingView() {
  const open = usePlayerStore((s) => s.isFullScreen);
  if (!open) return null;
  return <section aria-label="Now playing, full screen" data-testid="now-playing-view" className="fixed inset-0 z-[150] bg-base" />;
}
