// @vitest-environment node
// The bundler drops a module whose exports nothing uses unless package.json names it among
// the modules with side effects. A module imported only for what it does when it runs (the
// prototype seal, the boot, the stylesheet) must be named there, or a release build silently
// leaves it out while every unit test still passes.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

const webRoot = path.resolve(import.meta.dirname, "../..");
const declared = (JSON.parse(readFileSync(path.join(webRoot, "package.json"), "utf8")) as { sideEffects: string[] }).sideEffects;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" ? [] : sourceFiles(full);
    return /\.(ts|tsx)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

/** Bare imports (`import "x";`) of the page's own modules, as paths from web/. */
function effectImports(file: string): string[] {
  return [...readFileSync(file, "utf8").matchAll(/^import ["']([^"']+)["'];?$/gm)]
    .map(([, specifier]) => specifier)
    .filter((specifier) => specifier.startsWith(".") || specifier.startsWith("@/"))
    .map((specifier) => (specifier.startsWith("@/") ? path.join(webRoot, "src", specifier.slice(2)) : path.resolve(path.dirname(file), specifier)))
    .map((target) => (/\.[a-z]+$/.test(target) && !/\.(ts|tsx)$/.test(target) ? target : resolveModule(target)))
    .map((target) => "./" + path.relative(webRoot, target));
}

function resolveModule(target: string): string {
  for (const candidate of [target, `${target}.ts`, `${target}.tsx`, path.join(target, "index.ts")]) {
    try {
      readFileSync(candidate);
      return candidate;
    } catch {
      // Try the next form.
    }
  }
  throw new Error(`cannot resolve ${target}`);
}

const covered = (file: string) =>
  declared.some((pattern) => (pattern.startsWith("**/*.") ? file.endsWith(pattern.slice("**/*".length)) : pattern === file));

describe("modules kept for their side effects", () => {
  it("names the entry and every module the page imports only to run it", () => {
    const imported = sourceFiles(path.join(webRoot, "src")).flatMap(effectImports);
    expect(imported).toContain("./src/app/boot.tsx");
    expect([...new Set(["./src/app/main.ts", ...imported])].filter((file) => !covered(file))).toEqual([]);
  });

  it.each([
    ["./src/styles/index.css", true],
    ["./src/app/boot.tsx", true],
    ["./src/features/player/AudioProvider.tsx", false],
  ])("%s counts as having side effects: %s", (file, expected) => {
    expect(covered(file)).toBe(expected);
  });
});
