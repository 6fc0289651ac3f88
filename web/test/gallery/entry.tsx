// Test-only page: the design gallery on fixture data, for the browser tests and for looking at.
// Never part of the application's build; the browser tests build it beside the page.
import "@/styles/index.css";
import { QueryClientProvider } from "@tanstack/react-query";
import { MotionConfig } from "framer-motion";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router";
import { createQueryClient } from "@/api";
import { appRouteTable } from "@/app/routes";
import { RouteTableProvider } from "@/design";
import { useLibraryStore } from "@/features/library";
import { fixtureLibrary } from "./fixtures";
import { GalleryScreen } from "./GalleryScreen";

// This page's own library store, filled as a loaded library would fill it, so the cards and
// menus show saved and playlist states.
useLibraryStore.getState().setSnapshot(fixtureLibrary);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={createQueryClient()}>
      <RouteTableProvider value={appRouteTable}>
        <MotionConfig reducedMotion="user">
          <BrowserRouter>
            <GalleryScreen />
          </BrowserRouter>
        </MotionConfig>
      </RouteTableProvider>
    </QueryClientProvider>
  </StrictMode>,
);
