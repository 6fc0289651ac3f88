// The fake service with the library tests' conveniences: each request's JSON body, the
// requests of one route, failure answers in the service's error shape, and a session token.
import { createFakeBridge } from "./bridge";
import { jsonResponse } from "./fetch";
import { installFakeService, type ServiceRequest } from "./service";
import { clearAccessTokenCache } from "./session";

export type ApiRequest = ServiceRequest & { json: unknown };
export type Route = (request: ApiRequest) => Response | Promise<Response>;

export interface FakeApi {
  readonly requests: ApiRequest[];
  readonly unhandled: string[];
  /** The requests of one route key, e.g. "POST /api/v1/library/likes/batch". */
  calls(key: string): ApiRequest[];
}

export const failure = (code: string, status = 400, message = `Service says ${code}`) =>
  jsonResponse({ error: { code, message } }, status);

export const okResponse = () => jsonResponse({ ok: true });

const withJson = (request: ServiceRequest): ApiRequest => {
  let json: unknown = null;
  try {
    json = request.body === null ? null : JSON.parse(request.body);
  } catch {
    json = null;
  }
  return Object.assign(request, { json });
};

/** Installs the fake service answering `routes`, with a signed-in bridge for the token. */
export function fakeApi(routes: Record<string, Route>): FakeApi {
  clearAccessTokenCache();
  createFakeBridge({ auth_access_token: () => "tok" });
  const service = installFakeService((request) => {
    const route = routes[`${request.method} ${request.path}`];
    return route ? Promise.resolve(route(withJson(request))) : undefined;
  });
  const requests = service.requests as ApiRequest[];
  return {
    requests,
    unhandled: service.unhandled,
    calls: (key) => requests.filter((request) => `${request.method} ${request.path}` === key).map(withJson),
  };
}
