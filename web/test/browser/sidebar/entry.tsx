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
import { LibraryScreen } from "../../../src/features/library/screens/LibraryScreen";

setApiTokenProvider({
  getAccessToken: async () => "tok",
  refresh: async () => ({ ok: false }) as never,
  onAuthLost: () => undefined,
});

const routes = routeTableOf(
  ["/home", "/liked", "/playlist/:id", "/folder/:id", "/album/:id", "/artist/:id"].map((path): FeatureRoute => ({ path, Screen: () => null, access: "signedIn" })),
);

const showLibraryScreen = new URLSearchParams(location.search).get("screen") === "library";
const root = document.getElementById("root")!;
if (showLibraryScreen) Object.assign(root.style, { width: "100vw", height: "100vh" });

createRoot(root).render(
  <QueryClientProvider client={createQueryClient()}>
    <RouteTableProvider value={routes}>
      <MemoryRouter initialEntries={["/home"]}>
        {/* "?screen=library": the library screen in a scrolling main area beside the sidebar. */}
        {showLibraryScreen ? (
          <div style={{ display: "flex", height: "100%" }}>
            <div style={{ width: 360, flexShrink: 0 }}>
              <LibrarySidebarPanel />
            </div>
            <main style={{ flex: 1, minWidth: 0, overflowY: "auto" }} data-testid="main">
              <LibraryScreen />
            </main>
          </div>
        ) : (
          <LibrarySidebarPanel />
        )}
      </MemoryRouter>
    </RouteTableProvider>
  </QueryClientProvider>,
);
document.body.dataset.ready = "true";
