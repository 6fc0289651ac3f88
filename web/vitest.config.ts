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
      // Screens take seconds to render on a loaded machine; tests wait for what they need
      // rather than for a machine's speed.
      testTimeout: 30_000,
    },
  }),
);
