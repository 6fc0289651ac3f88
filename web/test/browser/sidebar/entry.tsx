// Test-only page: the library sidebar alone, its service answered in the page, so that the
// browser tests can drag its entries with a real pointer. Never part of the application's build.
// The service stand-in goes first: the API client keeps the fetch it finds when it loads.
import "./service";
import "../../../src/styles/index.css";
import { QueryClientProvider } from "@tanstack/react-query";
import { createRoot } from "react-dom/client";
import { MemoryRouter } from "react-router";
import { createQueryClient, setApiTokenProvider } from "../../../src/api";
import { routeTableOf, RouteTableProvider, type FeatureRoute } from "../../../src/design";
import { LibrarySidebarPanel } from "../../../src/features/library/sidebar/LibrarySidebarPanel";

setApiTokenProvider({
  getAccessToken: async () => "tok",
  refresh: async () => ({ ok: false }) as never,
  onAuthLost: () => undefined,
});

const routes = routeTableOf(
  ["/home", "/liked", "/playlist/:id", "/folder/:id", "/album/:id", "/artist/:id"].map((path): FeatureRoute => ({ path, Screen: () => null, access: "signedIn" })),
);

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={createQueryClient()}>
    <RouteTableProvider value={routes}>
      <MemoryRouter initialEntries={["/home"]}>
        <LibrarySidebarPanel />
      </MemoryRouter>
    </RouteTableProvider>
  </QueryClientProvider>,
);
document.body.dataset.ready = "true";
