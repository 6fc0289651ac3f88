import { useEffect, type ReactNode } from "react";
import { attachConnectivityMonitor, getConnectivityMonitor } from "@/api";
import type { UserPreferences } from "@/api/contracts";
import { usePlayerStore } from "./playerStore";

interface AudioProviderProps {
  initialPreferences: UserPreferences | undefined;
  playOnRestore: boolean;
  children: ReactNode;
}

/** Surrounds the signed-in application with the player; holds playback while the network is away. */
export function AudioProvider({ children }: AudioProviderProps) {
  useEffect(() => attachConnectivityMonitor(getConnectivityMonitor(), usePlayerStore), []);
  return <>{children}</>;
}
