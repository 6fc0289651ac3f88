// Renders a library component inside the page's providers, with a probe of the address and
// the toast the component last showed.
import type { ReactElement } from "react";
import { createQueryClient } from "@/api";
import { routeTableOf, type FeatureRoute } from "@/design";
import { useUIStore } from "@/features/notify";
import { renderRouted } from "./routed";

const stub = () => null;
const routeTable = routeTableOf(
  ["/", "/home", "/search", "/library", "/blend", "/jam", "/import", "/playlist/:id", "/folder/:id", "/liked", "/recents", "/album/:id", "/artist/:id", "/archive"].map(
    (path): FeatureRoute => ({ path, Screen: stub, access: "signedIn" }),
  ),
);

export const probe = { location: "" };


export function renderLibrary(element: ReactElement, path = "/home") {
  return renderRouted(element, { path, routeTable, client: createQueryClient(), probe });
}

/** The toast on screen: its text and kind, or null. */
export function shownToast(): { message: string; variant: string } | null {
  const toast = useUIStore.getState().toast;
  return toast ? { message: toast.message, variant: toast.variant } : null;
}

export function resetToasts(): void {
  useUIStore.getState().dismissToast();
}
