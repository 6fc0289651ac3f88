import { parseFaultRule } from "../faults.ts";
import { badRequest, json, noContent } from "../http.ts";
import type { Route } from "../router.ts";

/** Test-only control of the running service: fault rules and a reset to the seed. Never faulted. */
export const controlRoutes: Route[] = [
  { method: "GET", path: "/__test/faults", auth: false, handle: ({ faults }) => json({ rules: faults.list() }) },
  {
    method: "POST",
    path: "/__test/faults",
    auth: false,
    handle: ({ faults, body }) => {
      const rules = Array.isArray(body) ? body : [body];
      const parsed = rules.map(parseFaultRule);
      const problem = parsed.find((r) => typeof r === "string");
      if (typeof problem === "string") return badRequest(problem);
      for (const rule of parsed) if (typeof rule !== "string") faults.add(rule);
      return json({ rules: faults.list() });
    },
  },
  {
    method: "DELETE",
    path: "/__test/faults",
    auth: false,
    handle: ({ faults }) => {
      faults.clear();
      return noContent();
    },
  },
  {
    method: "POST",
    path: "/__test/expire-tokens",
    auth: false,
    handle: ({ world }) => {
      world.expireAccessTokens();
      return noContent();
    },
  },
  { method: "GET", path: "/__test/ws", auth: false, handle: ({ realtime }) => json({ sockets: realtime.frames(), faults: realtime.faults }) },
  {
    method: "POST",
    path: "/__test/ws",
    auth: false,
    handle: ({ realtime, body }) => {
      const done = realtime.act(body);
      return typeof done === "string" ? badRequest(done) : json(done);
    },
  },
  {
    method: "POST",
    path: "/__test/reset",
    auth: false,
    handle: ({ world, faults, realtime }) => {
      world.reset();
      faults.clear();
      realtime.reset();
      return noContent();
    },
  },
];
