import type { Route } from "../router.ts";
import { controlRoutes } from "./control.ts";
import { healthRoutes } from "./health.ts";

/** Every route family of the service, in match order. */
export const allRoutes: readonly Route[] = [...controlRoutes, ...healthRoutes];
