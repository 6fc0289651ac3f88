// Renders a social screen inside the page's providers at a route, with a probe of the address
// and the toast it last showed.
import type { ReactElement } from "react";
import { Route } from "react-router";
import { routeTableOf, type FeatureRoute } from "@/design";
import { AuthContext, type SessionUser } from "@/features/auth";
import { useUIStore } from "@/features/notify";
import { renderRouted, testQueryClient } from "./routed";

export { testQueryClient };

const stub = () => null;
const routeTable = routeTableOf(
  ["/", "/home", "/jam", "/jam/:joinCode", "/blend", "/blend/:inviteCode", "/friends", "/user/:handle", "/playlist/:id", "/artist/:id"].map(
    (path): FeatureRoute => ({ path, Screen: stub, access: "signedIn" }),
  ),
);

export const probe = { location: "" };


/** `element` mounted at `pattern` (a route with parameters), opened at `path`. */
export function renderSocial(
  element: ReactElement,
  { path = "/", pattern = "*", user = null }: { path?: string; pattern?: string; user?: SessionUser | null } = {},
) {
  const client = testQueryClient();
  const auth = { status: user ? ("signedIn" as const) : ("loading" as const), user, reload: async () => undefined };
  return renderRouted(element, {
    path,
    pattern,
    routeTable,
    client,
    probe,
    routes: <Route path="*" element={<p>Elsewhere</p>} />,
    around: (tree) => <AuthContext.Provider value={auth}>{tree}</AuthContext.Provider>,
  });
}

/** The toast on screen: its text and kind, or null. */
export function shownToast(): { message: string; variant: string } | null {
  const toast = useUIStore.getState().toast;
  return toast ? { message: toast.message, variant: toast.variant } : null;
}
