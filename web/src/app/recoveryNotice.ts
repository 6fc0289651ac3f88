import { useEffect } from "react";
import { useUIStore, type ToastVariant } from "@/features/notify";

// The host adds a flag to the page's address when the user must be told something as the page
// loads: that it loaded the page again after the web view's process ended under it, or that the
// last quit had to end before a change the page was saving reached the service.
export const recoveredFlag = "recovered";
export const recoveredMessage = "Tarvello reloaded after a problem.";
export const unsavedFlag = "unsaved";
export const unsavedMessage = "Your last change may not have been saved before Tarvello quit. Check it and make it again if needed.";

// In the order they are told; a later one replaces an earlier toast. A change that may be lost
// is told as an error, which stays longer.
const notices: { flag: string; message: string; variant: ToastVariant }[] = [
  { flag: recoveredFlag, message: recoveredMessage, variant: "success" },
  { flag: unsavedFlag, message: unsavedMessage, variant: "error" },
];

let pending: typeof notices = [];

/**
 * Called once at start, before the router reads the address: takes the flags off it (so that a
 * later reload does not repeat a notice) and keeps their notices for the first screen that draws
 * toasts.
 */
export function takeHostNotices(): void {
  const url = new URL(window.location.href);
  const found = notices.filter(({ flag }) => url.searchParams.has(flag));
  if (found.length === 0) return;
  for (const { flag } of found) url.searchParams.delete(flag);
  window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
  pending = found;
}

/** Rendered beside a toast viewport: shows the kept notices, once for the page's life. */
export function RecoveryNotice(): null {
  useEffect(() => {
    const shown = pending;
    pending = [];
    for (const { message, variant } of shown) useUIStore.getState().showToast(message, variant);
  }, []);
  return null;
}
