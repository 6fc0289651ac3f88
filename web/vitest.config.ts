import { availableParallelism } from "node:os";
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
      // Well above the longest wait a test makes for something to appear (testing/timing.ts).
      testTimeout: 60_000,
      hookTimeout: 60_000,
      // A worker a core (Vitest keeps one core back by default): a test file spends most of its
      // time in its worker, starting jsdom and importing, while Vitest's own process idles.
      maxWorkers: availableParallelism(),
      // Each test file starts afresh, and Node loads these packages module by module (the icon
      // set alone is some five thousand files) for every file that renders a component; bundled
      // once a run, each is one file to load.
      deps: { optimizer: { client: { enabled: true, include: ["lucide-react", "framer-motion"] } } },
    },
  }),
);
