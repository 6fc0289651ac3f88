import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import type { TestProject } from "vitest/node";
import { apiStandInPath, galleryPagePath } from "./static-server";

declare module "vitest" {
  export interface ProvidedContext {
    pageDir: string;
  }
}

const webRoot = fileURLToPath(new URL("../..", import.meta.url));

// The browser tests run against a fresh production build of the page, kept apart from web/dist,
// whose API calls go to the page server's stand-in for the host's "api" scheme.
export default async function setup(project: TestProject) {
  const outDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-page-"));
  // A test build: the test hooks are compiled in, API calls go to the page server's stand-in,
  // and the design gallery's test-only page is built beside it (galleryPagePath).
  process.env.VITE_TARVELLO_TEST_HOOKS = "1";
  process.env.VITE_TEST_API_BASE = apiStandInPath;
  try {
    const input = { main: path.join(webRoot, "index.html"), gallery: path.join(webRoot, galleryPagePath) };
    await build({ root: webRoot, logLevel: "warn", build: { outDir, rollupOptions: { input } } });
  } finally {
    delete process.env.VITE_TARVELLO_TEST_HOOKS;
    delete process.env.VITE_TEST_API_BASE;
  }
  project.provide("pageDir", outDir);
  return () => rm(outDir, { recursive: true, force: true });
}
