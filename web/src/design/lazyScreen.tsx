import { lazy, type ComponentType } from "react";

export type ScreenModule = Record<string, unknown>;
export type ScreenLoader = () => Promise<ScreenModule>;

/** Chunks already loaded, so their screens render at once instead of suspending. */
export const loadedScreenModules = new Map<ScreenLoader, ScreenModule>();

export async function preloadScreenModule(loader: ScreenLoader): Promise<void> {
  if (loadedScreenModules.has(loader)) return;
  loadedScreenModules.set(loader, await loader());
}

function exportOf<P extends object>(module: ScreenModule | undefined, name: string): ComponentType<P> | undefined {
  const value = module?.[name];
  return typeof value === "function" ? (value as ComponentType<P>) : undefined;
}

/**
 * A screen from a chunk loaded on demand. Screens of one chunk share one loader, so
 * loading one of them makes the others render without a fallback.
 */
export function lazyScreen<P extends object = object>(loader: ScreenLoader, exportName: string): ComponentType<P> {
  const Lazy = lazy(async () => {
    await preloadScreenModule(loader);
    const component = exportOf<P>(loadedScreenModules.get(loader), exportName);
    if (!component) throw new Error(`The screen ${exportName} is missing from its chunk.`);
    return { default: component };
  });
  function Screen(props: P) {
    const Loaded = exportOf<P>(loadedScreenModules.get(loader), exportName);
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  Screen.displayName = exportName;
  return Screen;
}
