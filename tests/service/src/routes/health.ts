import { json } from "../http.ts";
import type { Route } from "../router.ts";

export const healthRoutes: Route[] = [
  { method: "GET", path: "/api/v1/health", auth: false, handle: () => json({ status: "ok" }) },
];
