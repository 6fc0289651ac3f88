import { useEffect } from "react";
import { localAccountKey, takeUnansweredChanges, unansweredChangesMessage } from "@/api";
import { useUIStore } from "@/features/notify";

// The host adds a flag to the page's address when the user must be told something as the page
// loads: that it loaded the page again after the web view's process ended under it. (Its flag
// for a quit that cut a write off is taken off the address unsaid: which changes may be lost, and
// whose they are, the page knows from its own notes, told at that account's next sign-in.)
export const recoveredFlag = "recovered";
export const recoveredMessage = "Tarvello reloaded after a problem.";
export const unsavedFlag = "unsaved";

const notices = [{ flag: recoveredFlag, message: recoveredMessage }];

let pending: typeof notices = [];

/**
 * Called once at start, before the router reads the address: takes the flags off it (so that a
 * later reload does not repeat a notice) and keeps their notices for the first screen that draws
 * toasts.
 */
export function takeHostNotices(): void {
  const url = new URL(window.location.href);
  const flags = [recoveredFlag, unsavedFlag].filter((flag) => url.searchParams.has(flag));
  if (flags.length === 0) return;
  for (const flag of flags) url.searchParams.delete(flag);
  window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
  pending = notices.filter(({ flag }) => flags.includes(flag));
}

function recordedAccount(): string | null {
  try {
    return window.localStorage.getItem(localAccountKey);
  } catch {
    return null;
  }
}

/**
 * Rendered beside a toast viewport: shows the kept notices, once for the page's life. In the
 * signed-in shell (`account`, once the page holds that account's records) it also says which
 * changes of the account's an earlier page load may not have saved; a change that may be lost is
 * told last, as an error, which stays longer.
 */
export function RecoveryNotice({ account = null }: { account?: string | null }): null {
  useEffect(() => {
    const shown = pending;
    pending = [];
    for (const { message } of shown) useUIStore.getState().showToast(message, "success");
    if (account === null || recordedAccount() !== account) return;
    const unanswered = takeUnansweredChanges();
    if (unanswered.length > 0) useUIStore.getState().showToast(unansweredChangesMessage(unanswered), "error");
  }, [account]);
  return null;
}
