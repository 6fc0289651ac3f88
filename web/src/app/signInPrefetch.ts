// What the first screens after sign-in are likely to show, loaded as the session is known:
// the side bar's library always, the home and discover shelves when the start is at home. The
// features come in with their own chunks, so the sign-in screen's first load stays without them.
import { homePath } from "@/config/routes";
import { setSignInPrefetch } from "@/features/auth";
import { prefetchHomeScreen } from "@/features/browse";

/** True when the page starts at the home screen (the bare root leads there). */
export const isHomeStart = (pathname: string) => pathname === "/" || pathname === homePath;

export function installSignInPrefetch(): void {
  setSignInPrefetch((queryClient, pathname) => {
    void import("@/features/library").then(({ loadLibrarySnapshot }) => loadLibrarySnapshot()).catch(() => undefined);
    if (isHomeStart(pathname)) prefetchHomeScreen(queryClient).catch(() => undefined);
  });
}
