import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach, beforeAll } from "vitest";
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

// Loaded only once the test file's own modules are in, so that a test can set up the page
// (its user agent, for example) before the API modules read it.
beforeAll(async () => {
  const { installPageSession } = await import("./session");
  installPageSession();
});

afterEach(() => {
  cleanup();
  window.__TARVELLO_TEST_BRIDGE__?.uninstall();
});
