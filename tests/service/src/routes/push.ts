import { badRequest, json, noContent, notFound, type Reply } from "../http.ts";
import type { Route, RouteContext } from "../router.ts";
import type { World } from "../world.ts";

/**
 * The push inbox that the host's notification poller reads. Each user has an inbox whose items
 * are filed at increasing positions (1, 2, ...); GET answers the items past "after" (every item
 * without it) and the last position as the cursor. A test fills an inbox through
 * "/__test/push/inbox" and can make the cursor fractional. The other answers the poller must
 * survive are the service's faults queued for "/api/v1/push/inbox": "unauthorized" (401),
 * "server-error" (500), "slow" (25 s) and "not-json".
 */

interface Filed {
  position: number;
  item: unknown;
}

interface Inbox {
  filed: Filed[];
  fractionalCursor: boolean;
  /** The "after" of every poll, in order ("" for none), so that tests can wait for a poll. */
  polls: string[];
}

/** Kept beside the world, not in it: a new service (a new world) starts with empty inboxes. */
const inboxes = new WeakMap<World, Map<string, Inbox>>();

function inboxOf(world: World, userId: string): Inbox {
  let byUser = inboxes.get(world);
  if (!byUser) {
    byUser = new Map();
    inboxes.set(world, byUser);
  }
  let inbox = byUser.get(userId);
  if (!inbox) {
    inbox = { filed: [], fractionalCursor: false, polls: [] };
    byUser.set(userId, inbox);
  }
  return inbox;
}

function lastPosition(inbox: Inbox): number {
  return inbox.filed.length === 0 ? 0 : inbox.filed[inbox.filed.length - 1].position;
}

function readInbox(ctx: RouteContext): Reply {
  const inbox = inboxOf(ctx.world, ctx.userId);
  const after = ctx.query.get("after");
  inbox.polls.push(after ?? "");
  const from = after === null ? Number.NEGATIVE_INFINITY : Number(after);
  if (after !== null && (after.trim() === "" || !Number.isInteger(from))) return badRequest('"after" must be an integer.');
  const cursor = lastPosition(inbox);
  return json({
    notifications: inbox.filed.filter((f) => f.position > from).map((f) => f.item),
    cursor: inbox.fractionalCursor ? cursor + 0.5 : cursor,
  });
}

/** The user a test names by handle ("test_listener"). */
function namedUser(ctx: RouteContext, handle: unknown): string | null {
  return typeof handle === "string" ? (ctx.world.userByHandle(handle)?.seed.id ?? null) : null;
}

/** Files {user, items: [any JSON], fractionalCursor?}; items are kept as given, bad ones too. */
function fileItems(ctx: RouteContext): Reply {
  const body = (ctx.body ?? {}) as { user?: unknown; items?: unknown; fractionalCursor?: unknown };
  const userId = namedUser(ctx, body.user);
  if (userId === null) return notFound("No such user.");
  if (body.items !== undefined && !Array.isArray(body.items)) return badRequest('"items" must be an array.');
  if (body.fractionalCursor !== undefined && typeof body.fractionalCursor !== "boolean")
    return badRequest('"fractionalCursor" must be a boolean.');
  const inbox = inboxOf(ctx.world, userId);
  for (const item of (body.items as unknown[] | undefined) ?? []) inbox.filed.push({ position: lastPosition(inbox) + 1, item });
  if (typeof body.fractionalCursor === "boolean") inbox.fractionalCursor = body.fractionalCursor;
  return json({ cursor: lastPosition(inbox) });
}

function describeInbox(ctx: RouteContext): Reply {
  const userId = namedUser(ctx, ctx.query.get("user"));
  if (userId === null) return notFound("No such user.");
  const inbox = inboxOf(ctx.world, userId);
  return json({ cursor: lastPosition(inbox), items: inbox.filed, polls: inbox.polls });
}

export const pushRoutes: Route[] = [
  { method: "GET", path: "/api/v1/push/inbox", handle: readInbox },
  { method: "POST", path: "/__test/push/inbox", auth: false, handle: fileItems },
  { method: "GET", path: "/__test/push/inbox", auth: false, handle: describeInbox },
  {
    method: "DELETE",
    path: "/__test/push",
    auth: false,
    handle: ({ world }) => {
      inboxes.delete(world);
      return noContent();
    },
  },
];
