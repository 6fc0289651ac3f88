// Renders a social screen inside the page's providers at a route, with a probe of the address
// and the toast it last showed.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { createQueryClient } from "@/api";
import { routeTableOf, RouteTableProvider, type FeatureRoute } from "@/design";
import { AuthContext, type SessionUser } from "@/features/auth";
import { useUIStore } from "@/features/notify";

const stub = () => null;
const routeTable = routeTableOf(
  ["/", "/home", "/jam", "/jam/:joinCode", "/blend", "/blend/:inviteCode", "/friends", "/user/:handle", "/playlist/:id", "/artist/:id"].map(
    (path): FeatureRoute => ({ path, Screen: stub, access: "signedIn" }),
  ),
);

export const probe = { location: "" };

function LocationProbe() {
  probe.location = useLocation().pathname;
  return null;
}

/** The page's query client without retries, so that failures show at once. */
export function testQueryClient(): QueryClient {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  return client;
}

/** `element` mounted at `pattern` (a route with parameters), opened at `path`. */
export function renderSocial(
  element: ReactElement,
  { path = "/", pattern = "*", user = null }: { path?: string; pattern?: string; user?: SessionUser | null } = {},
) {
  const client = testQueryClient();
  const auth = { status: user ? ("signedIn" as const) : ("loading" as const), user, reload: async () => undefined };
  const view = render(
    <AuthContext.Provider value={auth}>
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTable}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={pattern} element={element} />
            <Route path="*" element={<p>Elsewhere</p>} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>
    </AuthContext.Provider>,
  );
  return { ...view, client };
}

/** The toast on screen: its text and kind, or null. */
export function shownToast(): { message: string; variant: string } | null {
  const toast = useUIStore.getState().toast;
  return toast ? { message: toast.message, variant: toast.variant } : null;
}
