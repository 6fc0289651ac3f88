// Starts the test service from any working directory: tsx is resolved next to
// this file (tests/node_modules), then the TypeScript entry point is loaded.
import { register } from "tsx/esm/api";

register();
await import("./src/main.ts");
