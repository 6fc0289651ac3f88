// What the first screens after sign-in are likely to show, loaded as the session is known:
// the side bar's library always, the home and discover shelves when the start is at home.
import { homePath } from "@/config/routes";
import { setSignInPrefetch } from "@/features/auth";
import { discoverQuery, homeQuery } from "@/features/browse";
import { loadLibrarySnapshot } from "@/features/library";

export function installSignInPrefetch(): void {
  setSignInPrefetch((queryClient, pathname) => {
    loadLibrarySnapshot().catch(() => undefined);
    if (pathname === "/" || pathname === homePath) {
      void queryClient.prefetchQuery(homeQuery);
      void queryClient.prefetchQuery(discoverQuery);
    }
  });
}
