import "@/styles/index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { StartupScreen } from "./StartupScreen";
import { callHostAtStartup } from "./startup";

// Made once, outside React, so strict mode's double effects cannot repeat it.
const hostCall = callHostAtStartup();

const root = document.getElementById("root");
if (!root) throw new Error("missing #root");

createRoot(root).render(
  <StrictMode>
    <StartupScreen hostCall={hostCall} />
  </StrictMode>,
);
