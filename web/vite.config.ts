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
  },
});
