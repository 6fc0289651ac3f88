import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach, beforeAll, vi } from "vitest";
import { resetAllStores, resetAfterEach } from "./stores";
import { takeUnhandledRequests } from "./service";
import { slowMachineMs } from "./timing";

configure({ asyncUtilTimeout: slowMachineMs });

// jsdom lays nothing out and has no ResizeObserver; the layout's resizable panels need one.
if (!("ResizeObserver" in globalThis)) {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}

// Every zustand store the page makes registers itself for the reset after each test.
vi.mock("zustand", async (importOriginal) => {
  const zustand = await importOriginal<typeof import("zustand")>();
  const { registeringCreate } = await import("./stores");
  return { ...zustand, create: registeringCreate(zustand.create) };
});

// Loaded only once the test file's own modules are in, so that a test can set up the page
// (its user agent, for example) before the API modules read it.
beforeAll(async () => {
  const { clearAccessTokenCache, installPageSession } = await import("./session");
  installPageSession();
  resetAfterEach(clearAccessTokenCache);
});

afterEach(() => {
  cleanup();
  const unhandledCommands = window.__TARVELLO_TEST_BRIDGE__?.unhandled ?? [];
  window.__TARVELLO_TEST_BRIDGE__?.uninstall();
  const unhandledRequests = takeUnhandledRequests();
  vi.unstubAllGlobals();
  resetAllStores();
  localStorage.clear();
  sessionStorage.clear();
  // A test that leaves a command or request unanswered does not know what its page did.
  const unhandled = [
    ...[...new Set(unhandledCommands)].map((cmd) => `host command "${cmd}"`),
    ...[...new Set(unhandledRequests)].map((request) => `service request "${request}"`),
  ];
  if (unhandled.length > 0) {
    throw new Error(`The test left unanswered: ${unhandled.join(", ")}. Answer them in the fake bridge or service.`);
  }
});
