// A fake service for page tests: answers from a table of "METHOD /path" routes and
// records every request; a request no route answers fails, and is listed in `unhandled`.
import { vi } from "vitest";
import { createFakeBridge } from "./bridge";
import { jsonResponse, recordingFetch, type RecordedRequest } from "./fetch";
import { clearAccessTokenCache } from "./session";

export type Route = (request: RecordedRequest & { path: string; json: unknown }) => Response | Promise<Response>;

export interface FakeApi {
  requests: (RecordedRequest & { path: string; json: unknown })[];
  unhandled: string[];
  /** The requests of one route key, e.g. "POST /api/v1/library/likes/batch". */
  calls(key: string): (RecordedRequest & { path: string; json: unknown })[];
}

export const failure = (code: string, status = 400, message = `Service says ${code}`) =>
  jsonResponse({ error: { code, message } }, status);

export const okResponse = () => jsonResponse({ ok: true });

export function fakeApi(routes: Record<string, Route>): FakeApi {
  const api: FakeApi = {
    requests: [],
    unhandled: [],
    calls: (key) => api.requests.filter((request) => `${request.method} ${request.path}` === key),
  };
  const recorder = recordingFetch(async (request) => {
    const url = new URL(request.url);
    let json: unknown = null;
    if (typeof request.body === "string") json = JSON.parse(request.body);
    const seen = { ...request, path: url.pathname, json };
    api.requests.push(seen);
    const key = `${request.method} ${url.pathname}`;
    const route = routes[key];
    if (!route) {
      api.unhandled.push(key);
      return failure("internal_error", 500, `No fake route for ${key}`);
    }
    return route(seen);
  });
  clearAccessTokenCache();
  createFakeBridge({ auth_access_token: () => "tok" });
  vi.stubGlobal("fetch", recorder.fetchImpl);
  return api;
}
