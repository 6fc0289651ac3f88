import type { IncomingHttpHeaders } from "node:http";
import type { Reply } from "./http.ts";
import type { FaultQueue } from "./faults.ts";
import type { RealtimeHub } from "./realtime.ts";
import type { World } from "./world.ts";

export interface RouteContext {
  method: string;
  path: string;
  params: Record<string, string>;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  /** Parsed JSON body, or undefined when the request had none (or it was not JSON). */
  body: unknown;
  rawBody: Buffer;
  world: World;
  faults: FaultQueue;
  /** The websocket's rooms and faults. */
  realtime: RealtimeHub;
  /** The signed-in user of an authenticated route. */
  userId: string;
  /** Origin of this service, e.g. "http://127.0.0.1:47831", for URLs in answers. */
  origin: string;
}

export interface Route {
  method: string;
  /** Segments; ":name" captures one segment, a final "*name" captures the rest. */
  path: string;
  /** Needs "authorization: Bearer <token>" of a live token (default true). */
  auth?: boolean;
  handle(ctx: RouteContext): Reply | Promise<Reply>;
}

interface Compiled {
  route: Route;
  segments: string[];
}

export interface Match {
  route: Route;
  params: Record<string, string>;
}

function split(path: string): string[] {
  return path.split("/").filter((s) => s.length > 0);
}

function matchSegments(pattern: string[], actual: string[]): Record<string, string> | null {
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i++) {
    const p = pattern[i];
    if (p.startsWith("*")) {
      if (i >= actual.length) return null;
      params[p.slice(1)] = actual.slice(i).join("/");
      return params;
    }
    if (i >= actual.length) return null;
    if (p.startsWith(":")) {
      params[p.slice(1)] = decodeURIComponent(actual[i]);
    } else if (p !== actual[i]) {
      return null;
    }
  }
  return pattern.length === actual.length ? params : null;
}

/** A first-match router; literal routes should be registered before parameter ones of the same shape. */
export class Router {
  private readonly routes: Compiled[] = [];

  add(routes: readonly Route[]): void {
    for (const route of routes) this.routes.push({ route, segments: split(route.path) });
  }

  /** The matching route, "method" when the path exists under another method, or null. */
  find(method: string, path: string): Match | "method" | null {
    const actual = split(path);
    let pathKnown = false;
    for (const { route, segments } of this.routes) {
      const params = matchSegments(segments, actual);
      if (!params) continue;
      if (route.method === method || (method === "HEAD" && route.method === "GET")) return { route, params };
      pathKnown = true;
    }
    return pathKnown ? "method" : null;
  }
}
