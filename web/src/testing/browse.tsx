// Renders a browsing block inside the providers it needs, with a probe of the address.
import type { QueryClient } from "@tanstack/react-query";
import type { ReactElement } from "react";
import { Route, useParams } from "react-router";
import { routeTableOf } from "@/design";
import { libraryRoutes, resetLikes } from "@/features/library";
import { browseRoutes } from "@/features/browse";
import { renderRouted, testQueryClient } from "./routed";
import { resetAfterEach } from "./stores";

// Song rows look up their likes in a batch that outlives the screen: a case's batch must not
// send its lookup into the next case's fetch.
resetAfterEach(resetLikes);

export { testQueryClient };

const routeTable = routeTableOf([...browseRoutes, ...libraryRoutes]);

export const probe = { location: "", params: {} as Record<string, string | undefined> };

function RouteProbe({ name }: { name: string }) {
  probe.params = useParams();
  return <h1>{name}</h1>;
}

/** The element at `path`, with probe screens for the pages its links lead to. */
export function renderBrowse(element: ReactElement, path = "/home", client: QueryClient = testQueryClient()) {
  return renderRouted(element, {
    path,
    routeTable,
    client,
    probe,
    withSearch: true,
    routes: (
      <>
        <Route path="/artist/:id" element={<RouteProbe name="Artist page" />} />
        <Route path="/album/:id" element={<RouteProbe name="Album page" />} />
        <Route path="/track/:id" element={<RouteProbe name="Track page" />} />
      </>
    ),
  });
}
