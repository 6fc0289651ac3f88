// Renders an insight screen at an address, inside the providers it needs, with a probe of the address.
import type { ReactElement } from "react";
import { Route } from "react-router";
import { routeTableOf } from "@/design";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { insightsRoutes } from "@/features/insights";
import { renderRouted, testQueryClient } from "./routed";

const routeTable = routeTableOf([...insightsRoutes, ...browseRoutes, ...libraryRoutes]);

export const probe = { location: "" };


/** `element` at `path` under the route pattern `pattern`; other addresses show their path. */
export function renderInsight(pattern: string, element: ReactElement, path: string) {
  return renderRouted(element, { path, pattern, routeTable, client: testQueryClient(), probe, withSearch: true, routes: <Route path="*" element={<h1>Elsewhere</h1>} /> });
}
