import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    pageDir: string;
  }
}

const webRoot = fileURLToPath(new URL("../..", import.meta.url));

// The browser tests run against a fresh production build of the page, kept apart from web/dist.
export default async function setup(project: TestProject) {
  const outDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-page-"));
  // A test build: the test hooks and the design gallery are compiled in.
  process.env.VITE_TARVELLO_TEST_HOOKS = "1";
  try {
    await build({ root: webRoot, logLevel: "warn", build: { outDir } });
  } finally {
    delete process.env.VITE_TARVELLO_TEST_HOOKS;
  }
  project.provide("pageDir", outDir);
  return () => rm(outDir, { recursive: true, force: true });
}
