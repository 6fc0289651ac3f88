// A fake service for screen tests: answers the routes it is given and fails the test on
// any other request, so a screen cannot quietly reach for something the test did not plan.
import { expect, onTestFinished, vi } from "vitest";
import { jsonResponse, recordingFetch } from "./fetch";

export type FakeRoute = (url: URL, method: string) => unknown;

/**
 * Serves `routes` ("GET /api/v1/genres/rnb" → answer, or a function of the request giving
 * one, possibly later); an answer that is a Response is sent as is, anything else as JSON.
 */
export function serveApi(
  routes: Record<string, FakeRoute | unknown>,
  options: { otherwise?: (key: string) => Response | Promise<Response> } = {},
) {
  const unhandled: string[] = [];
  const { fetchImpl, requests } = recordingFetch(async (request) => {
    const url = new URL(request.url, "http://service.test");
    const key = `${request.method} ${url.pathname}`;
    if (!(key in routes)) {
      // A test that means the rest of the service to be away says so explicitly.
      if (options.otherwise) return options.otherwise(key);
      unhandled.push(key);
      return jsonResponse({ error: { code: "not_found", message: `unhandled ${key}` } }, 404);
    }
    const route = routes[key];
    const answer = await (typeof route === "function" ? (route as FakeRoute)(url, request.method) : route);
    return answer instanceof Response ? answer : jsonResponse(answer);
  });
  vi.stubGlobal("fetch", vi.fn(fetchImpl));
  onTestFinished(() => {
    vi.unstubAllGlobals();
    expect(unhandled, "requests nothing answered").toEqual([]);
  });
  return { requests, unhandled };
}
