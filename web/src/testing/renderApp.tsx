// Mounts the whole page as the application does (its providers, the authentication gate and
// every feature's routes) at a route, with the fake bridge for the host and the fake service
// behind fetch.
import { createQueryClient, queryClient as pageQueryClient } from "@/api";
import { App } from "@/app/App";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { createFakeBridge, type FakeCommandHandler } from "./bridge";
import { jsonResponse } from "./fetch";
import { installFakeService, type ServiceHandler, type ServiceRoutes } from "./service";
import { resetAfterThisTest } from "./stores";

export interface RenderAppOptions {
  /** Host commands, answered after the start-up commands every page sends (which may be overridden). */
  bridge?: Record<string, FakeCommandHandler>;
  /** The service's answers; a request not in them fails the test. */
  service?: ServiceRoutes | ServiceHandler;
}

/** The commands the page sends at start (the offline ones once signed in): a host with an empty offline folder. */
export const startupCommands: Record<string, FakeCommandHandler> = {
  deep_link_ready: () => null,
  window_chrome: () => null,
  media_clear: () => null,
  offline_directory: () => null,
  offline_files: () => [],
  // The title bar's window buttons and the keyboard shortcuts ask the window's state.
  "plugin:window|is_maximized": () => false,
  "plugin:window|is_fullscreen": () => false,
};

/**
 * The reads every page start makes: the sign-in screen's providers, the signed-in layout's
 * appearance, and the realtime ticket, refused so that no socket opens in jsdom.
 */
export const startupService: ServiceRoutes = {
  "GET /api/v1/auth/oauth/providers": () => ({ providers: [] }),
  "GET /api/v1/account/personalization": () => ({ audioEffects: null, appearance: null }),
  "POST /api/v1/jam/ticket": () => jsonResponse({ error: { code: "unavailable", message: "No realtime link in page tests." } }, 503),
};

function withStartupService(service: ServiceRoutes | ServiceHandler): ServiceRoutes | ServiceHandler {
  if (typeof service !== "function") return { ...startupService, ...service };
  return (request) => {
    const own = service(request);
    if (own !== undefined) return own;
    const answer = startupService[`${request.method} ${request.path}`];
    return answer && Promise.resolve(answer(request)).then((value) => (value instanceof Response ? value : jsonResponse(value)));
  };
}

export function renderApp(route: string, { bridge = {}, service = {} }: RenderAppOptions = {}) {
  const fakeBridge = createFakeBridge({ ...startupCommands, ...bridge });
  const fakeService = installFakeService(withStartupService(service));
  const queryClient = createQueryClient();
  // A read still retrying when the test ends must not reach the next test's service.
  // Some reads use the page's own cache, not the provider's: it is emptied as well.
  resetAfterThisTest(() => {
    for (const client of [queryClient, pageQueryClient]) {
      void client.cancelQueries();
      client.clear();
    }
  });
  let location = "";
  function LocationProbe() {
    const { pathname, search } = useLocation();
    location = pathname + search;
    return null;
  }
  function Router({ children }: { children: ReactNode }) {
    return (
      <MemoryRouter initialEntries={[route]} useTransitions={false}>
        {children}
        <LocationProbe />
      </MemoryRouter>
    );
  }
  const view = render(<App client={queryClient} Router={Router} />);
  return {
    ...view,
    bridge: fakeBridge,
    service: fakeService,
    queryClient,
    /** The router's path and query now. */
    location: () => location,
  };
}
