import { MotionConfig } from "framer-motion";
import { createContext, useContext, useRef, type ReactNode, type RefObject } from "react";
import { Group, Panel, Separator } from "react-resizable-panels";
import { ArtworkFallbackListener, cn, mainContentId, useScrollToTopOnNavigation } from "@/design";
import { LibrarySidebar, SidebarNav, useLibraryStore } from "@/features/library";
import { ToastViewport, useWebPush } from "@/features/notify";
import { NowPlayingPanel, NowPlayingView, QueuePanel, useFullScreenViewInPlace } from "@/features/nowplaying";
import { PlayerBar, usePlayerStore } from "@/features/player";
import { ConnectProvider, JamBanner, type JamBannerProps } from "@/features/social";
import { AppearanceHydrator, type AppearanceServerCopy } from "./AppearanceHydrator";
import { LiquidBackdrop } from "./LiquidBackdrop";
import { SiteFooter } from "./SiteFooter";
import { SkipToContent } from "./SkipToContent";
import { useSidePanelRoom } from "./sidePanelRoom";

export type SidebarMode = "collapsed" | "open" | "expanded";

type PanelSize = number | string;

/** The sidebar panel's sizes per mode: numbers are pixels, texts percentages of the group. */
export const sidebarPanelSizes: Readonly<
  Record<SidebarMode, { defaultSize: PanelSize; minSize: PanelSize; maxSize: PanelSize; groupResizeBehavior: "preserve-pixel-size" | "preserve-relative-size" }>
> = {
  collapsed: { defaultSize: 72, minSize: 72, maxSize: 72, groupResizeBehavior: "preserve-pixel-size" },
  expanded: { defaultSize: "62%", minSize: "45%", maxSize: "75%", groupResizeBehavior: "preserve-relative-size" },
  open: { defaultSize: "22%", minSize: 280, maxSize: "30%", groupResizeBehavior: "preserve-relative-size" },
};

export function sidebarModeOf(state: { isCollapsed: boolean; isExpanded: boolean }): SidebarMode {
  return state.isCollapsed ? "collapsed" : state.isExpanded ? "expanded" : "open";
}

const MainScrollContext = createContext<RefObject<HTMLElement | null> | null>(null);

/** The main scrolling element, for screens that follow or restore its scroll position. */
export function useMainScrollContainer(): RefObject<HTMLElement | null> | null {
  return useContext(MainScrollContext);
}

// A component despite its hook-like name; JSX needs an upper-case name to render it.
const WebPush = useWebPush;

interface AppLayoutProps {
  children: ReactNode;
  jam: JamBannerProps | null;
  /** The account's own appearance as the service holds it; undefined when not given. */
  appearance?: AppearanceServerCopy;
  titleBar: ReactNode;
}

/** The signed-in frame: backdrop, title bar, sidebar and main area, side panels, player bar and toasts. */
export function AppLayout({ children, jam, appearance, titleBar }: AppLayoutProps) {
  const containerRef = useRef<HTMLElement>(null);
  useScrollToTopOnNavigation(containerRef);
  const mode = useLibraryStore(sidebarModeOf);
  const sizes = sidebarPanelSizes[mode];
  useSidePanelRoom();
  const covered = usePlayerStore((state) => state.isFullScreen);
  // Once the full-screen view stands over the whole window, what it covers is not painted at all.
  const hidden = useFullScreenViewInPlace();
  const under = hidden ? { "data-covered": true, className: "contents invisible" } : { className: "contents" };
  return (
    <MotionConfig reducedMotion="user">
      <ConnectProvider>
        <MainScrollContext.Provider value={containerRef}>
          {/* Clipped rather than hidden: focus or scrollIntoView may scroll a hidden box, which would slide the whole layout aside. */}
          <div data-testid="app-layout" className="liquid-shell relative flex h-dvh flex-col overflow-clip text-textBase">
            <SkipToContent />
            <AppearanceHydrator serverCopy={appearance} />
            <div {...under}>
              <LiquidBackdrop />
              {titleBar}
            </div>
            {/* Under the full-screen player its animations stand still (a playing row's bars
                repainted the player over them many times a second). */}
            <div data-covered={covered || undefined} className={cn("relative flex min-h-0 flex-1 md:gap-2 md:px-2 md:pb-2", hidden && "invisible")}>
              {/* Below the md breakpoint the sidebar panel leaves the flow and the main panel, the only one left to grow, covers the area. */}
              <Group id="tarvello-layout" orientation="horizontal" className="relative min-w-0 flex-1 max-md:[&>[data-sidebar-mode]]:hidden! max-md:[&>[data-panel]]:grow!">
                <Panel
                  key={mode}
                  id="sidebar"
                  data-sidebar-mode={mode}
                  className="h-full"
                  style={{ overflow: "hidden" }}
                  {...sizes}
                >
                  <div className="hidden h-full md:block">
                    <LibrarySidebar />
                  </div>
                </Panel>
                {mode !== "collapsed" && (
                  <Separator aria-label="Resize Your Library" className="mx-1 hidden w-1.5 cursor-col-resize rounded-full transition-colors hover:bg-white/15 md:block" />
                )}
                <Panel id="main" className="h-full">
                  <main
                    ref={containerRef}
                    id={mainContentId}
                    tabIndex={-1}
                    data-testid="main-scroll"
                    className="liquid-panel h-full outline-none overflow-x-hidden overflow-y-auto md:rounded-[12px]">
                    <div className="flex min-h-full flex-col">
                      <WebPush />
                      <ArtworkFallbackListener />
                      <div className="flex-1">{children}</div>
                      <SiteFooter />
                    </div>
                  </main>
                </Panel>
              </Group>
              <QueuePanel />
              <NowPlayingPanel />
            </div>
            <NowPlayingView />
            <div {...under}>
              <SidebarNav />
              {jam && <JamBanner {...jam} />}
              <PlayerBar />
            </div>
            <ToastViewport />
          </div>
        </MainScrollContext.Provider>
      </ConnectProvider>
    </MotionConfig>
  );
}
