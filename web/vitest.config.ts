import { defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config";

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}"],
      setupFiles: ["src/testing/setup.ts"],
      restoreMocks: true,
      // Past the test kit's wait for an element (src/testing/setup.ts), so a test that never
      // finds one fails with what it looked for.
      testTimeout: 30_000,
    },
  }),
);
