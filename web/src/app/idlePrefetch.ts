import { useEffect } from "react";
import { preloadScreenModule } from "@/design";
import { idlePrefetchChunks } from "./routes";

// WebKit has no requestIdleCallback, so on the desktop the timer is the path taken.
const idleFallbackMs = 1500;

/** When the page is idle, loads the chunks of the screens most often opened next. */
export function useIdleScreenPrefetch(): void {
  useEffect(() => {
    const prefetch = () => {
      for (const loader of idlePrefetchChunks) preloadScreenModule(loader).catch(() => undefined);
    };
    if (typeof window.requestIdleCallback === "function") {
      const handle = window.requestIdleCallback(prefetch);
      return () => window.cancelIdleCallback(handle);
    }
    const timer = setTimeout(prefetch, idleFallbackMs);
    return () => clearTimeout(timer);
  }, []);
}
