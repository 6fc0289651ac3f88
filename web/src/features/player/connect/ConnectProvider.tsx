// The page's one Connect client, for the signed-in layout's life, and the hooks that read it.
import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import { connectDeviceDescriptor, openConnectSocket } from "../realtime/connection";
import { activeRemoteDevice, idleConnectState, setConnectClient, type ConnectDevice, type ConnectState } from "./connectHolder";
import { createConnectClient, localPlayerAdapter, type ConnectClient } from "./connectClient";
import type { PlaylistChangedMessage } from "./connectMessages";

const ConnectContext = createContext<ConnectClient | null>(null);
const idleStore = createStore<ConnectState>()(() => idleConnectState);

const pageClient = () => createConnectClient({ connect: openConnectSocket, device: connectDeviceDescriptor(), player: localPlayerAdapter() });

/** `createClient` stands in for the page's own client in tests. */
export function ConnectProvider({ children, createClient = pageClient }: { children?: ReactNode; createClient?: () => ConnectClient }) {
  const [client, setClient] = useState<ConnectClient | null>(null);

  useEffect(() => {
    const created = createClient();
    setClient(created);
    setConnectClient(created);
    const wake = () => {
      if (document.visibilityState === "visible") created.wake();
    };
    window.addEventListener("online", wake);
    document.addEventListener("visibilitychange", wake);
    return () => {
      window.removeEventListener("online", wake);
      document.removeEventListener("visibilitychange", wake);
      created.dispose();
      setConnectClient(null);
      setClient(null);
    };
    // One client for the provider's life, made by the factory it was first given.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return <ConnectContext.Provider value={client}>{children}</ConnectContext.Provider>;
}

export function useConnectClient(): ConnectClient | null {
  return useContext(ConnectContext);
}

export function useConnectStore<T>(selector: (state: ConnectState) => T): T {
  const client = useConnectClient();
  return useStore(client?.store ?? idleStore, selector);
}

export function useActiveRemoteDevice(): ConnectDevice | null {
  return useConnectStore(activeRemoteDevice);
}

function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

export function usePlaylistChanged(listener: (message: PlaylistChangedMessage) => void): void {
  const client = useConnectClient();
  const latest = useLatest(listener);
  useEffect(() => client?.onPlaylistChanged((message) => latest.current(message)), [client, latest]);
}

export function useFriendNowPlaying(listener: (userId: string) => void): void {
  const client = useConnectClient();
  const latest = useLatest(listener);
  useEffect(() => client?.onFriendActivity((userId) => latest.current(userId)), [client, latest]);
}
