import { existsSync } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

// What the page loads before its first screen: the entry script and every module the page
// preloads beside it, in minified bytes. Measured on the page the host build embeds (the test
// build, which the full test run makes before the page's tests): the browser tests' own build
// runs React's development code under the test runner and would say nothing of what ships.
const firstLoadLimitBytes = 450_000;
const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));
const pageDist = process.env.TARVELLO_PAGE_DIST ?? path.join(repoRoot, "build/ci-test/web-dist");

/** The entry script and the module preloads named by a built index.html, in document order. */
export function firstLoadScripts(html: string): string[] {
  const scripts: string[] = [];
  for (const tag of html.match(/<(?:script|link)\b[^>]*>/g) ?? []) {
    const entry = /^<script\b/.test(tag) && /\btype="module"/.test(tag) ? /\bsrc="([^"]+)"/.exec(tag) : null;
    const preload = /^<link\b/.test(tag) && /\brel="modulepreload"/.test(tag) ? /\bhref="([^"]+)"/.exec(tag) : null;
    const file = entry?.[1] ?? preload?.[1];
    if (file) scripts.push(file);
  }
  return scripts;
}

describe("first load", () => {
  it.each<{ name: string; html: string; scripts: string[] }>([
    {
      name: "entry and preloads",
      html: '<script type="module" crossorigin src="/assets/index-a.js"></script><link rel="modulepreload" crossorigin href="/assets/react-b.js"><link rel="stylesheet" href="/assets/index-c.css">',
      scripts: ["/assets/index-a.js", "/assets/react-b.js"],
    },
    { name: "a classic script is not a module", html: '<script src="/legacy.js"></script>', scripts: [] },
    { name: "a plain preload is not a module preload", html: '<link rel="preload" as="font" href="/inter.woff2">', scripts: [] },
  ])("reads the scripts of a page: $name", ({ html, scripts }) => {
    expect(firstLoadScripts(html)).toEqual(scripts);
  });

  it(`stays within ${firstLoadLimitBytes / 1000} KB, without the signed-in app or any screen`, async () => {
    const pageDir = pageDist;
    if (!existsSync(path.join(pageDir, "index.html")))
      throw new Error(`No built page at ${pageDir}: build the host first (cmake --build build/ci-test), or name the page's folder in TARVELLO_PAGE_DIST.`);
    const scripts = firstLoadScripts(await readFile(path.join(pageDir, "index.html"), "utf8"));
    expect(scripts.length).toBeGreaterThan(0);
    const sizes = await Promise.all(scripts.map(async (file) => (await stat(path.join(pageDir, file))).size));
    const total = sizes.reduce((sum, size) => sum + size, 0);
    console.info(`first load: ${(total / 1000).toFixed(1)} KB in ${scripts.length} files (aim ≤ ${firstLoadLimitBytes / 1000} KB)`);

    // Chunks take the name of their first module: a screen's or the signed-in app's chunk
    // among the preloads means it was pulled into the start.
    const names = scripts.map((file) => path.basename(file));
    expect(names.filter((name) => /^(SignedInApp|AppLayout|[A-Za-z]+Screens?|AuthLayout)-/.test(name))).toEqual([]);
    expect(total).toBeLessThanOrEqual(firstLoadLimitBytes);
  });
});
