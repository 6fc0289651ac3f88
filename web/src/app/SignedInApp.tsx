import { MotionConfig } from "framer-motion";
import { Suspense, useEffect, useRef } from "react";
import { Routes, useLocation, useNavigate } from "react-router";
import { usePreferences } from "@/features/account";
import { isOnboardingPath, LocalAccountGuard, useAuth, type SessionUser } from "@/features/auth";
import { ToastViewport } from "@/features/notify";
import { startRadio } from "@/features/browse";
import { setTrackRowServices } from "@/features/songs";
import { librarySongServices, TrackLikeState } from "@/features/library";
import { downloadWhileSignedIn, offlinePlaybackSource, startOfflineStore, trackDownloadsSource } from "@/features/offline";
import { AudioProvider, MiniPlayerView, restoreWindowAfterReload, setOfflinePlayback, setTrackLikeState, useMiniPlayer } from "@/features/player";
import { jamBannerFor, useActiveJamSummary, useRealtimeConnections } from "@/features/social";
import { RouteSkeleton } from "@/design";
import { AppLayout } from "./layout/AppLayout";
import { TitleBar, type TitleBarAccount } from "./layout/TitleBar";
import { WindowDragRegion } from "./layout/WindowDragRegion";
import { useIdleScreenPrefetch } from "./idlePrefetch";
import { LoadingScreen } from "./layout/LoadingScreen";
import { RealtimeRelays } from "./realtimeRelays";
import { RecoveryNotice } from "./recoveryNotice";
import { OnboardingScreen, signedInRouteElements } from "./routes";
import { enterWindowFullscreen, exitWindowFullscreen, installKeyboardShortcuts } from "./shortcuts/keyboardShortcuts";
import { ShortcutsDialog } from "./shortcuts/ShortcutsDialog";

// The player finds stored songs through the download manager from its very first load.
setOfflinePlayback(offlinePlaybackSource);
// Song rows show and change download states, start song radio, and read likes and playlists through these.
setTrackRowServices({ downloads: trackDownloadsSource, startRadio, ...librarySongServices });
// The player bar and the mini player read the playing song's like through the library.
setTrackLikeState(TrackLikeState);

// A component despite its hook-like name; JSX needs an upper-case name to render it.
const RealtimeConnections = useRealtimeConnections;

function titleBarAccount(user: SessionUser | null): TitleBarAccount {
  return {
    displayName: user?.displayName || user?.handle || "Listener",
    handle: user?.handle ?? null,
    avatarUrl: user?.avatarUrl ?? null,
  };
}

/** The signed-in application; its motion follows the system's reduced-motion setting throughout. */
export function SignedInApp() {
  return (
    <MotionConfig reducedMotion="user">
      <SignedInScreens />
    </MotionConfig>
  );
}

function SignedInScreens() {
  const { user } = useAuth();
  const preferences = usePreferences();
  const { pathname } = useLocation();
  const jamSummary = useActiveJamSummary(user?.id ?? "");
  const miniPlayerActive = useMiniPlayer((s) => s.active);

  const navigate = useNavigate();
  // The router hands out a new navigate function after every navigation; the handler stays.
  const latestNavigate = useRef(navigate);
  latestNavigate.current = navigate;

  useIdleScreenPrefetch();
  useEffect(() => {
    void restoreWindowAfterReload();
  }, []);
  // The offline index and its download queue are the signed-in account's: opened once the
  // account is known, they let downloads ask the service for songs only under that account's
  // session. Signed out, or under another account, the queue waits for its own account.
  const accountId = user?.id || null;
  useEffect(() => {
    if (accountId) void startOfflineStore(accountId);
  }, [accountId]);
  useEffect(() => downloadWhileSignedIn(accountId), [accountId]);
  useEffect(() => installKeyboardShortcuts((path) => void latestNavigate.current(path)), []);

  if (preferences.isPending) {
    return (
      <>
        <WindowDragRegion />
        <LoadingScreen />
        {/* The shortcuts work on every signed-in screen, so their help shows on each. */}
        <ShortcutsDialog />
      </>
    );
  }

  const initialPreferences = preferences.data ?? undefined;
  if (isOnboardingPath(pathname)) {
    return (
      <AudioProvider initialPreferences={initialPreferences} playOnRestore={false}>
        <LocalAccountGuard id={user?.id} />
        <RealtimeConnections enterFullscreen={enterWindowFullscreen} exitFullscreen={exitWindowFullscreen} />
        <WindowDragRegion />
        {/* The page's main landmark: onboarding is drawn without the layout, which holds the usual one. */}
        <main className="h-screen overflow-y-auto px-4 pb-16 sm:px-6">
          <Suspense fallback={<RouteSkeleton />}>
            <OnboardingScreen />
          </Suspense>
        </main>
        <ShortcutsDialog />
      </AudioProvider>
    );
  }

  return (
    <AudioProvider initialPreferences={initialPreferences} playOnRestore={false}>
      <LocalAccountGuard id={user?.id} />
      <RealtimeConnections enterFullscreen={enterWindowFullscreen} exitFullscreen={exitWindowFullscreen} />
      {miniPlayerActive && <MiniPlayerView />}
      {/* Hidden, not unmounted, while the mini player shows: the routes keep their state. */}
      <div hidden={miniPlayerActive}>
        <AppLayout jam={jamBannerFor(jamSummary.data)} titleBar={<TitleBar account={titleBarAccount(user)} />}>
          <RealtimeRelays userId={user?.id ?? null} />
          <Suspense fallback={<RouteSkeleton />}>
            <Routes>{signedInRouteElements}</Routes>
          </Suspense>
        </AppLayout>
      </div>
      {/* The layout draws the toasts itself; while it is hidden they need a viewport of their own. */}
      {miniPlayerActive && <ToastViewport />}
      <RecoveryNotice account={user?.id ?? null} />
      <ShortcutsDialog />
    </AudioProvider>
  );
}
