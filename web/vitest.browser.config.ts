import { defineConfig } from "vitest/config";

// Drives Debian's Chromium against a production build of the page, with the fake bridge
// standing in for the desktop host.
export default defineConfig({
  test: {
    environment: "node",
    include: ["test/browser/**/*.test.ts"],
    globalSetup: ["test/browser/global-setup.ts"],
    testTimeout: 30_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
