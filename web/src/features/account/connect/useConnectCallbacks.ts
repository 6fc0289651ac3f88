import { useEffect, useRef } from "react";
import { listen } from "@/host";
import { callbackParams, ConnectCallbackPayload, connectCallbackEvent, type ConnectProvider } from "./connections";

/** Hands the provider's connect callbacks to `handle` while the calling screen is shown. */
export function useConnectCallbacks(provider: ConnectProvider, handle: (params: URLSearchParams) => void): void {
  const handler = useRef(handle);
  useEffect(() => {
    handler.current = handle;
  }, [handle]);
  useEffect(() => {
    let stop: (() => void) | null = null;
    let active = true;
    listen(connectCallbackEvent, ConnectCallbackPayload, (payload) => {
      if (payload.provider === provider) handler.current(callbackParams(payload.query));
    }).then(
      (remove) => {
        if (active) stop = remove;
        else remove();
      },
      () => undefined,
    );
    return () => {
      active = false;
      stop?.();
    };
  }, [provider]);
}
