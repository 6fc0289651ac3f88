// The page's lint: TypeScript and the rules of hooks, and the one-way layers of the page.
//   app → features → design → api → host → config
// No shared folder imports a feature or the app; a feature reaches another feature only
// through its index.ts; the test kit (src/testing) serves tests only; no import cycles.
import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const features = ["account", "auth", "browse", "insights", "library", "notify", "nowplaying", "offline", "player", "social", "songs"];
// The shared folders from the top down.
const shared = ["design", "api", "host", "config"];
const src = (folder) => `./src/${folder}`;

// Each shared folder may import only the shared folders below it.
const sharedZones = shared.map((folder, index) => ({
  target: src(folder),
  from: [src("app"), src("features"), ...shared.slice(0, index).map(src)],
  message: "Imports run one way: app → features → design → api → host → config.",
}));

const featureZones = [
  { target: src("features"), from: src("app"), message: "Features do not import the app; the app composes them." },
  ...features.flatMap((feature) =>
    features
      .filter((other) => other !== feature)
      .map((other) => ({
        target: src(`features/${feature}`),
        from: src(`features/${other}`),
        except: ["./index.ts"],
        message: `Another feature is reached only through its index: import "@/features/${other}".`,
      })),
  ),
];

const testKitZone = {
  target: "./src",
  from: src("testing"),
  message: "The test kit serves tests only.",
};

const boundaries = (zones) => ["error", { zones, basePath: import.meta.dirname }];

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "import-x": importX, "react-hooks": reactHooks },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [
        createTypeScriptImportResolver({ project: ["./tsconfig.app.json", "./tsconfig.node.json"], noWarnOnMultipleProjects: true }),
      ],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true }],
      // Lazy imports count: a feature's index hands out its routes, whose lazy screens import
      // other features, so a screen that imports a feature above its own closes a circle.
      "import-x/no-cycle": ["error", { ignoreExternal: true }],
      "import-x/no-self-import": "error",
      "import-x/no-useless-path-segments": "error",
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    rules: { "import-x/no-restricted-paths": boundaries([...sharedZones, ...featureZones, testKitZone]) },
  },
  {
    // Tests and the test kit may use the kit; the layers hold for them all the same.
    files: ["src/**/*.test.{ts,tsx}", "src/testing/**"],
    rules: { "import-x/no-restricted-paths": boundaries([...sharedZones, ...featureZones]) },
  },
  {
    // The test kit stands above the layers: it wires the page as the app does.
    files: ["src/testing/**"],
    rules: { "import-x/no-restricted-paths": "off" },
  },
);
