import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { caseMs, pageStepMs } from "./test/browser/limits";

// Drives Debian's Chromium against a production build of the page, with the fake bridge
// standing in for the desktop host.
export default defineConfig({
  // A few tests run the page's own modules in Node beside the browser; they import as the page does.
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    environment: "node",
    include: ["test/browser/**/*.test.ts"],
    globalSetup: ["test/browser/global-setup.ts"],
    // A case's whole time on two busy cores, where its page may take several times as long as
    // on a quick machine to load and answer (30 s ran out in a run beside two others).
    testTimeout: caseMs,
    // expect.poll waits for what the page shows as long as any other step of a case, not one
    // second: how soon Chromium paints depends on the machine.
    expect: { poll: { timeout: pageStepMs } },
    hookTimeout: 60_000,
    // Each file has its own Chromium, page server and test service, and spends most of its time
    // waiting on them: two files at a time halve the suite's time without crowding a small
    // machine, where the sound cases listen to what Chromium plays.
    maxWorkers: 2,
  },
});
