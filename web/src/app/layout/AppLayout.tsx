import type { ReactNode } from "react";
import { ToastViewport } from "@/features/notify";
import { NowPlayingPanel, NowPlayingView, QueuePanel } from "@/features/nowplaying";
import { PlayerBar } from "@/features/player";

export interface JamBannerProps {
  title: string;
  hostName: string;
  hostAvatarUrl: string | null;
}

interface AppLayoutProps {
  children: ReactNode;
  jam: JamBannerProps | null;
  titleBar: ReactNode;
}

/** The signed-in frame: title bar, the routed screen in the scrolling main area with the side panels beside it, the full-screen view and the toasts. */
export function AppLayout({ children, titleBar }: AppLayoutProps) {
  return (
    <div data-testid="app-layout" className="liquid-shell flex h-screen flex-col bg-base text-textBase">
      {titleBar}
      <div className="flex min-h-0 flex-1 md:gap-2 md:px-2 md:pb-2">
        <main className="min-h-0 flex-1 overflow-y-auto">{children}</main>
        <QueuePanel />
        <NowPlayingPanel />
      </div>
      <PlayerBar />
      <NowPlayingView />
      <ToastViewport />
    </div>
  );
}
