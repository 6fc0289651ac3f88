// What the setup adds for a test file with a DOM (jsdom, the default): Testing Library and its
// matchers, and what jsdom lacks. A test file that runs without one never loads it.
import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";
import { slowMachineMs } from "./timing";

export { cleanup } from "@testing-library/react";

configure({ asyncUtilTimeout: slowMachineMs });

// jsdom lays nothing out and has no ResizeObserver; the layout's resizable panels need one.
if (!("ResizeObserver" in globalThis)) {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
