import { afterEach, beforeAll, vi } from "vitest";
import { resetAllStores, resetAfterEach } from "./stores";
import { takeUnhandledRequests } from "./service";

// A test file of pure logic may run without a DOM ("// @vitest-environment node" as its first
// line): it starts in a fraction of jsdom's time and skips Testing Library. The page always has
// a DOM, though, so such a file must not reach for one: whatever it touches throws, `typeof`
// included, where a missing global could quietly take another branch and the test pass anyway.
const domGlobals = [
  "window",
  "document",
  "localStorage",
  "sessionStorage",
  "getComputedStyle",
  "matchMedia",
  "requestAnimationFrame",
  "ResizeObserver",
];
const dom = "document" in globalThis ? await import("./dom") : null;
if (dom === null) {
  for (const name of domGlobals) {
    Object.defineProperty(globalThis, name, {
      configurable: true,
      get() {
        throw new Error(
          `This test file runs without a DOM ("@vitest-environment node") but uses \`${name}\`: remove that line.`,
        );
      },
    });
  }
}

// Every zustand store the page makes registers itself for the reset after each test.
vi.mock("zustand", async (importOriginal) => {
  const zustand = await importOriginal<typeof import("zustand")>();
  const { registeringCreate } = await import("./stores");
  return { ...zustand, create: registeringCreate(zustand.create) };
});

// Loaded only once the test file's own modules are in, so that a test can set up the page
// (its user agent, for example) before the API modules read it. Without a DOM the page's API
// client is left unwired (its query cache needs a window): a request through it fails the test.
beforeAll(async () => {
  if (dom === null) return;
  const { clearAccessTokenCache, installPageSession } = await import("./session");
  installPageSession();
  resetAfterEach(clearAccessTokenCache);
});

afterEach(() => {
  let unhandledCommands: readonly string[] = [];
  if (dom !== null) {
    dom.cleanup();
    unhandledCommands = window.__TARVELLO_TEST_BRIDGE__?.unhandled ?? [];
    window.__TARVELLO_TEST_BRIDGE__?.uninstall();
  }
  const unhandledRequests = takeUnhandledRequests();
  vi.unstubAllGlobals();
  resetAllStores();
  if (dom !== null) {
    localStorage.clear();
    sessionStorage.clear();
  }
  // A test that leaves a command or request unanswered does not know what its page did.
  const unhandled = [
    ...[...new Set(unhandledCommands)].map((cmd) => `host command "${cmd}"`),
    ...[...new Set(unhandledRequests)].map((request) => `service request "${request}"`),
  ];
  if (unhandled.length > 0) {
    throw new Error(`The test left unanswered: ${unhandled.join(", ")}. Answer them in the fake bridge or service.`);
  }
});
