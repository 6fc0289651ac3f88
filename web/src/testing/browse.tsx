// Renders a browsing block inside the providers it needs, with a probe of the address.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes, useLocation, useParams } from "react-router";
import { createQueryClient } from "@/api";
import { routeTableOf, RouteTableProvider } from "@/design";
import { libraryRoutes } from "@/features/library";
import { browseRoutes } from "@/features/browse";

const routeTable = routeTableOf([...browseRoutes, ...libraryRoutes]);

export const probe = { location: "", params: {} as Record<string, string | undefined> };

function LocationProbe() {
  const { pathname, search } = useLocation();
  probe.location = pathname + search;
  return null;
}

function RouteProbe({ name }: { name: string }) {
  probe.params = useParams();
  return <h1>{name}</h1>;
}

/** The page's query client without retries, so that failures show at once. */
export function testQueryClient(): QueryClient {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  return client;
}

/** The element at `path`, with probe screens for the pages its links lead to. */
export function renderBrowse(element: ReactElement, path = "/home", client: QueryClient = testQueryClient()) {
  const view = render(
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTable}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/artist/:id" element={<RouteProbe name="Artist page" />} />
          <Route path="/album/:id" element={<RouteProbe name="Album page" />} />
          <Route path="/track/:id" element={<RouteProbe name="Track page" />} />
          <Route path="*" element={element} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
  );
  return { ...view, client };
}
