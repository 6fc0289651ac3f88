// Renders a library component inside the page's providers, with a probe of the address and
// the toast the component last showed.
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { createQueryClient } from "@/api";
import { routeTableOf, RouteTableProvider, type FeatureRoute } from "@/design";
import { useUIStore } from "@/features/notify";

const stub = () => null;
const routeTable = routeTableOf(
  ["/", "/home", "/search", "/library", "/blend", "/jam", "/import", "/playlist/:id", "/folder/:id", "/liked", "/recents", "/album/:id", "/artist/:id", "/archive"].map(
    (path): FeatureRoute => ({ path, Screen: stub, access: "signedIn" }),
  ),
);

export const probe = { location: "" };

function LocationProbe() {
  const { pathname } = useLocation();
  probe.location = pathname;
  return null;
}

export function renderLibrary(element: ReactElement, path = "/home") {
  const client = createQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTable}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="*" element={element} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
  );
}

/** The toast on screen: its text and kind, or null. */
export function shownToast(): { message: string; variant: string } | null {
  const toast = useUIStore.getState().toast;
  return toast ? { message: toast.message, variant: toast.variant } : null;
}

export function resetToasts(): void {
  useUIStore.getState().dismissToast();
}
