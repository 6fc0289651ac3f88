// The realtime work of the signed-in application, for as long as it is shown: this device's
// presence and the bound shared session. Connect has its own provider in the layout.
import { useEffect } from "react";
import { startJamSessionRunner, startPresenceReporting } from "@/features/player";

export function useRealtimeConnections(): null {
  useEffect(() => {
    const stopPresence = startPresenceReporting();
    const stopRunner = startJamSessionRunner();
    return () => {
      stopRunner();
      stopPresence();
    };
  }, []);
  return null;
}
