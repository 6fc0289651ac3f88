import type { ReactNode } from "react";
import { ToastViewport } from "@/features/notify";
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

/** The signed-in frame: title bar, the routed screen in the scrolling main area, and the toasts. */
export function AppLayout({ children, titleBar }: AppLayoutProps) {
  return (
    <div data-testid="app-layout" className="liquid-shell flex h-screen flex-col bg-base text-textBase">
      {titleBar}
      <main className="min-h-0 flex-1 overflow-y-auto">{children}</main>
      <PlayerBar />
      <ToastViewport />
    </div>
  );
}
