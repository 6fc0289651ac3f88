import { useSyncExternalStore } from "react";
import { getConnectivityMonitor } from "@/api";

const subscribe = (listener: () => void) => getConnectivityMonitor().subscribe(() => listener());
const snapshot = () => getConnectivityMonitor().isOnline();

/** Whether the service is reachable, as the page's connectivity monitor last saw it. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribe, snapshot, () => true);
}
