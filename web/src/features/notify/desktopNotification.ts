import { isNotificationPermissionGranted, requestNotificationPermission } from "@/host";
import { create } from "zustand";

// Desktop notifications of the page: shown only when the desktop allows them. The host is
// asked once per page load; a refusal silences them without any other effect.

// The one question of this page load (a store, so that it starts afresh as the page does).
const permission = create<{ asked: Promise<boolean> | null }>(() => ({ asked: null }));

async function askOnce(): Promise<boolean> {
  if (await isNotificationPermissionGranted()) return true;
  return (await requestNotificationPermission()) === "granted";
}

function allowed(): Promise<boolean> {
  const { asked } = permission.getState();
  if (asked) return asked;
  const asking = askOnce().catch(() => false);
  permission.setState({ asked: asking });
  return asking;
}

/** Shows a desktop notification when permitted; never throws. */
export async function notifyDesktop(title: string, body: string): Promise<void> {
  if (!(await allowed()) || typeof Notification === "undefined") return;
  try {
    if (Notification.permission !== "granted" && (await Notification.requestPermission()) !== "granted") return;
    new Notification(title, { body });
  } catch {
    // A desktop that cannot show it loses nothing but the notification.
  }
}
