import { useEffect } from "react";
import { useUIStore } from "@/features/notify";

// When the web view's process ends under it, the host loads the page again where it was and
// adds this flag to the address, so that the page can tell the user what happened.
export const recoveredFlag = "recovered";
export const recoveredMessage = "Tarvello reloaded after a problem.";

let noticePending = false;

/**
 * Called once at start, before the router reads the address: takes the flag off it (so that a
 * later reload does not repeat the notice) and keeps the notice for the first screen that draws
 * toasts.
 */
export function takeRecoveredFlag(): void {
  const url = new URL(window.location.href);
  if (!url.searchParams.has(recoveredFlag)) return;
  url.searchParams.delete(recoveredFlag);
  window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
  noticePending = true;
}

/** Rendered beside a toast viewport: shows the kept notice, once for the page's life. */
export function RecoveryNotice(): null {
  useEffect(() => {
    if (!noticePending) return;
    noticePending = false;
    useUIStore.getState().showToast(recoveredMessage);
  }, []);
  return null;
}
