// Entry point of the end-to-end suite: runs every *.e2e.ts file of this folder in one
// process, one after another, because the test service's port is fixed. Loading tsx here
// lets `node --test tests/e2e/` work from the repository root without --import.
import { readdirSync } from "node:fs";
import { register } from "tsx/esm/api";

register();
const files = readdirSync(new URL(".", import.meta.url))
  .filter((name) => name.endsWith(".e2e.ts"))
  .sort();
for (const name of files) await import(new URL(name, import.meta.url).href);
