import { useEffect } from "react";
import { applyAppearance, clearAppearance, lightSchemeQuery, syncAppearanceWithAccount, useAppearanceStore } from "@/design/appearance";

/** The account's appearance as the service sent it with the session, or undefined when not given. */
export type AppearanceServerCopy = unknown;

/**
 * Brings the appearance store in line with the account and keeps the document's theme
 * attributes following it, the system's light or dark preference and the connection.
 */
export function AppearanceHydrator({ serverCopy }: { serverCopy?: AppearanceServerCopy }) {
  useEffect(() => {
    const store = useAppearanceStore.getState();
    if (store.hydrated) return;
    if (serverCopy !== undefined) store.hydrate(serverCopy ?? null);
    else void syncAppearanceWithAccount().catch(() => undefined);
  }, [serverCopy]);

  useEffect(() => {
    applyAppearance(useAppearanceStore.getState().value);
    const unsubscribe = useAppearanceStore.subscribe((state, previous) => {
      if (state.value !== previous.value) applyAppearance(state.value);
    });
    const scheme = typeof window.matchMedia === "function" ? window.matchMedia(lightSchemeQuery) : null;
    const onSchemeChange = () => {
      const { value } = useAppearanceStore.getState();
      if (value.mode === "system") applyAppearance(value);
    };
    const onOnline = () => useAppearanceStore.getState().retrySave();
    scheme?.addEventListener("change", onSchemeChange);
    window.addEventListener("online", onOnline);
    return () => {
      unsubscribe();
      scheme?.removeEventListener("change", onSchemeChange);
      window.removeEventListener("online", onOnline);
      clearAppearance();
    };
  }, []);

  return null;
}
