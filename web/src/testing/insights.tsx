// Renders an insight screen at an address, inside the providers it needs, with a probe of the address.
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { createQueryClient } from "@/api";
import { routeTableOf, RouteTableProvider } from "@/design";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { insightsRoutes } from "@/features/insights";

const routeTable = routeTableOf([...insightsRoutes, ...browseRoutes, ...libraryRoutes]);

export const probe = { location: "" };

function LocationProbe() {
  const { pathname, search } = useLocation();
  probe.location = pathname + search;
  return null;
}

/** `element` at `path` under the route pattern `pattern`; other addresses show their path. */
export function renderInsight(pattern: string, element: ReactElement, path: string) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  const view = render(
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTable}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={pattern} element={element} />
            <Route path="*" element={<h1>Elsewhere</h1>} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
  );
  return { ...view, client };
}
