// Desktop notifications from the page: the web view's Notifications API, which the shell hands
// to the desktop's notification service. Permission is settled once per page load; a refusal is
// not asked again until the page reloads.
import { isNotificationPermissionGranted } from "@/host";

let outcome: Promise<boolean> | null = null;

function notificationApi(): typeof Notification | null {
  return typeof Notification === "undefined" ? null : Notification;
}

async function alreadyGranted(api: typeof Notification): Promise<boolean> {
  if (api.permission !== "default") return api.permission === "granted";
  // Undecided in the web view: the shell knows whether the desktop can show notifications.
  try {
    return await isNotificationPermissionGranted();
  } catch {
    return false;
  }
}

async function decide(): Promise<boolean> {
  const api = notificationApi();
  if (!api) return false;
  if (await alreadyGranted(api)) return true;
  try {
    return (await api.requestPermission()) === "granted";
  } catch {
    return false;
  }
}

/** Whether desktop notifications may be shown; asks at most once per page load. */
export function ensureNotificationPermission(): Promise<boolean> {
  outcome ??= decide();
  return outcome;
}

/** Shows a desktop notification when permitted; otherwise does nothing. Never rejects. */
export async function notifyDesktop(title: string, body: string): Promise<void> {
  if (!(await ensureNotificationPermission())) return;
  const api = notificationApi();
  if (!api) return;
  try {
    new api(title, { body });
  } catch {
    // The platform refused to show it; the caller's flow goes on.
  }
}

/** Forgets the settled permission, as a reload does. */
export function resetNotificationPermission(): void {
  outcome = null;
}
