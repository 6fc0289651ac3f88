import { createContext, useContext, type ReactNode } from "react";

/** The device-control client as the screens see it; no remote device exists yet. */
export interface ConnectClient {
  activeDeviceId: string | null;
}

const idleConnect: ConnectClient = { activeDeviceId: null };
const ConnectContext = createContext<ConnectClient>(idleConnect);

export function ConnectProvider({ children }: { children: ReactNode }) {
  return <ConnectContext.Provider value={idleConnect}>{children}</ConnectContext.Provider>;
}

export function useConnect(): ConnectClient {
  return useContext(ConnectContext);
}
