// Built-in service addresses, the client string, and the host's URL schemes as the web
// view reaches them on Linux.
import { serviceOrigin, wsOrigin } from "@/config/build";

export { serviceOrigin };

/** The service's websocket for shared sessions, device control and presence. */
export const defaultRealtimeUrl = `${wsOrigin}/ws`;
export const clientVersionString = "tarvello-desktop/1.13.1";
export const defaultArtworkWidth = 256;
export const largeArtworkWidth = 1000;

/** The host's "api" scheme on Linux: URLs under the service origin go here instead. */
export const linuxApiBase = "api://localhost";
/** The host's asset protocol on Linux, serving files of the offline folder. */
export const assetProtocolBase = "asset://localhost";

/** The service origin followed by the path, with a "/" put in front of a path that lacks one. */
export function serviceUrl(path: string): string {
  return serviceOrigin + (path.startsWith("/") ? path : `/${path}`);
}

/** The service origin followed by the path exactly as given. */
export function originUrl(path: string): string {
  return serviceOrigin + path;
}

/** URL of a local file (an absolute path) through the host's asset protocol. */
export function assetUrl(absolutePath: string): string {
  return `${assetProtocolBase}/${encodeURIComponent(absolutePath)}`;
}
