import "@/styles/index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { setApiTokenProvider } from "@/api";
import { authTokenProvider } from "@/features/auth";
import { App } from "./App";
import { ensureDesktopDeviceId } from "./deviceId";
import { takeHostNotices } from "./recoveryNotice";
import { installSignInPrefetch } from "./signInPrefetch";

ensureDesktopDeviceId();
takeHostNotices();
// The API client takes its tokens from the session the authentication feature keeps.
setApiTokenProvider(authTokenProvider);
// The first reads after sign-in belong to other features, so the app names them to auth.
installSignInPrefetch();

const root = document.getElementById("root");
// Without the element the pre-painted splash stays; there is nowhere to show anything else.
if (!root) throw new Error("missing #root");

createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
