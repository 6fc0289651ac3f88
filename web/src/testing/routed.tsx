// The providers every screen test renders inside: a query client, the route table and an
// in-memory router opened at an address, with a probe that records where the screen navigated.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { createQueryClient } from "@/api";
import { RouteTableProvider, type RouteTable } from "@/design";

/** The page's query client without retries, so that failures show at once. */
export function testQueryClient(): QueryClient {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  return client;
}

export interface RoutedOptions {
  path: string;
  routeTable: RouteTable;
  client: QueryClient;
  /** Where `element` is mounted; a pattern with parameters gives them to the screen. */
  pattern?: string;
  /** Routes matched beside it, e.g. probe screens for the pages its links lead to. */
  routes?: ReactNode;
  /** Set to the address after every navigation. */
  probe?: { location: string };
  /** Whether the probe's address keeps its query string. */
  withSearch?: boolean;
  /** Providers of the caller's own, put around the whole tree. */
  around?: (tree: ReactElement) => ReactElement;
}

function LocationProbe({ probe, withSearch }: { probe: { location: string }; withSearch: boolean }) {
  const { pathname, search } = useLocation();
  probe.location = withSearch ? pathname + search : pathname;
  return null;
}

export function renderRouted(element: ReactElement, { path, routeTable, client, pattern = "*", routes, probe, withSearch = false, around = (tree) => tree }: RoutedOptions) {
  const view = render(
    around(
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTable}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={pattern} element={element} />
            {routes}
          </Routes>
          {probe && <LocationProbe probe={probe} withSearch={withSearch} />}
        </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
    ),
  );
  return { ...view, client };
}
