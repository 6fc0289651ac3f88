import "@/styles/index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { ensureDesktopDeviceId } from "./deviceId";

ensureDesktopDeviceId();

const root = document.getElementById("root");
// Without the element the pre-painted splash stays; there is nowhere to show anything else.
if (!root) throw new Error("missing #root");

createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
