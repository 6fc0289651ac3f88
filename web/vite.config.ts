import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  server: { host: "localhost", port: 1421, strictPort: true },
  build: {
    // The host build writes the page into its own build tree (--outDir), outside web/.
    emptyOutDir: true,
    // Every engine that shows the page supports module preloading natively.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            // The start checks the remembered user against the session's schemas. Left to itself
            // the bundler puts them in one common chunk with the account's, insights' and social
            // contracts and endpoints, which the sign-in screen's first load then carries too. The
            // chunk takes what they import as well (the shared schemas, Zod), which the start needs anyway.
            { name: "session-contracts", test: /src[\\/]api[\\/]contracts[\\/]session\.ts$/ },
            // The page's first module switches the account's records before anything else is
            // evaluated. Left to itself the bundler puts them in the offline store's chunk, which
            // brings the player and the endpoints into the first load.
            { name: "keptRecords", test: /src[\\/]api[\\/]keptRecords\.ts$/ },
          ],
        },
      },
    },
  },
});
