// A stand-in for the service behind the page's fetch, for jsdom tests: requests are answered
// from a table keyed "METHOD /path" (or by a function), every request is recorded, and a
// request nothing answers fails like a lost network and fails the test (see setup.ts).
import { vi } from "vitest";
import { jsonResponse } from "./fetch";

export interface ServiceRequest {
  method: string;
  /** The path without the query: "/api/v1/me". */
  path: string;
  /** The query with its "?", or "". */
  search: string;
  headers: Record<string, string>;
  body: string | null;
}

/** An answer: a Response made per request, or a JSON body answered with 200. */
export type ServiceAnswer = (request: ServiceRequest) => Response | Promise<Response> | unknown;
/** "GET /api/v1/me" → answer. */
export type ServiceRoutes = Record<string, ServiceAnswer>;
/** Answers the requests it knows; undefined leaves the request unhandled. */
export type ServiceHandler = (request: ServiceRequest) => Response | Promise<Response> | undefined;

export interface FakeService {
  readonly requests: ServiceRequest[];
  readonly unhandled: string[];
}

let installed: FakeService | null = null;

async function bodyText(body: BodyInit | null | undefined): Promise<string | null> {
  if (body === null || body === undefined) return null;
  return new Response(body).text();
}

function handlerOf(service: ServiceRoutes | ServiceHandler): ServiceHandler {
  if (typeof service === "function") return service;
  return (request) => {
    const answer = service[`${request.method} ${request.path}`];
    if (answer === undefined) return undefined;
    return Promise.resolve(answer(request)).then((value) => (value instanceof Response ? value : jsonResponse(value)));
  };
}

/** Replaces the global fetch with the fake service until the test ends. */
export function installFakeService(service: ServiceRoutes | ServiceHandler = {}): FakeService {
  const handle = handlerOf(service);
  const fake: FakeService = { requests: [], unhandled: [] };
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const request = input instanceof Request ? input : null;
    const url = new URL(request?.url ?? String(input));
    const recorded: ServiceRequest = {
      method: (init.method ?? request?.method ?? "GET").toUpperCase(),
      path: url.pathname,
      search: url.search,
      headers: Object.fromEntries(new Headers(init.headers ?? request?.headers).entries()),
      body: init.body !== undefined ? await bodyText(init.body) : request ? await request.text() : null,
    };
    fake.requests.push(recorded);
    if (init.signal?.aborted) throw init.signal.reason;
    const answer = handle(recorded);
    if (answer === undefined) {
      fake.unhandled.push(`${recorded.method} ${recorded.path}`);
      throw new TypeError("Failed to fetch");
    }
    return answer;
  });
  installed = fake;
  return fake;
}

/** Requests of this test that nothing answered; forgets the installed service. */
export function takeUnhandledRequests(): string[] {
  const unhandled = installed?.unhandled ?? [];
  installed = null;
  return unhandled;
}
