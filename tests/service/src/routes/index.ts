import type { Route } from "../router.ts";
import { accountRoutes } from "./account.ts";
import { catalogRoutes } from "./catalog.ts";
import { connectionRoutes } from "./connections.ts";
import { controlRoutes } from "./control.ts";
import { healthRoutes } from "./health.ts";
import { insightRoutes } from "./insights.ts";
import { libraryRoutes } from "./library.ts";
import { mediaRoutes } from "./media.ts";
import { oauthRoutes } from "./oauth.ts";
import { offlineRoutes } from "./offline.ts";
import { playlistRoutes } from "./playlists.ts";
import { pushRoutes } from "./push.ts";
import { settingsRoutes } from "./settings.ts";
import { socialRoutes } from "./social.ts";
import { transportRoutes } from "./transport.ts";

/** Every route family of the service, in match order (a literal path before a parameter one). */
export const allRoutes: readonly Route[] = [
  ...controlRoutes,
  ...healthRoutes,
  ...mediaRoutes,
  ...accountRoutes,
  ...oauthRoutes,
  ...settingsRoutes,
  ...connectionRoutes,
  ...catalogRoutes,
  ...libraryRoutes,
  ...playlistRoutes,
  ...insightRoutes,
  ...socialRoutes,
  ...offlineRoutes,
  ...pushRoutes,
  ...transportRoutes,
];
