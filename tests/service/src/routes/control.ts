import { parseFaultRule } from "../faults.ts";
import { badRequest, json, noContent } from "../http.ts";
import type { Route } from "../router.ts";
import { userIds } from "../world.ts";
import { tracks } from "../world/seed.ts";
import { monthKey } from "./insights.ts";
import { createOwnPlaylist } from "./playlists.ts";

/** The most entries a made-up playlist may hold: enough for the list benchmarks. */
export const largestTestPlaylist = 20_000;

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
  // Stops the bodies a "trickle" rule paces where they stand: a stream that stops sending when the test says.
  { method: "POST", path: "/__test/faults/cut", auth: false, handle: ({ faults }) => json({ cut: faults.cut() }) },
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
    // Makes a month still being prepared (the current one unless "month" names another) ready
    // after "afterPolls" more reads of its capsule or the taste evolution (default 0: at once).
    method: "POST",
    path: "/__test/month-ready",
    auth: false,
    handle: ({ world, body }) => {
      const { month, afterPolls = 0 } = (body ?? {}) as { month?: unknown; afterPolls?: unknown };
      const key = month === undefined ? monthKey(world.now()) : month;
      if (typeof key !== "string" || !/^\d{4}-(0[1-9]|1[0-2])$/.test(key)) return badRequest("month must be written YYYY-MM");
      if (typeof afterPolls !== "number" || !Number.isInteger(afterPolls) || afterPolls < 0) return badRequest("afterPolls must be a whole number from 0");
      world.makeMonthReadyAfter(key, afterPolls);
      return noContent();
    },
  },
  {
    // Makes a playlist of "tracks" entries for the listener, the catalogue's songs in turn
    // (songs repeat in a long list, each entry its own row), and answers its id.
    method: "POST",
    path: "/__test/playlist",
    auth: false,
    handle: ({ world, body }) => {
      const { tracks: count, name = `Long list of ${String((body as { tracks?: unknown })?.tracks)}` } = (body ?? {}) as { tracks?: unknown; name?: unknown };
      if (typeof count !== "number" || !Number.isInteger(count) || count < 1 || count > largestTestPlaylist)
        return badRequest(`tracks must be a whole number from 1 to ${largestTestPlaylist}`);
      if (typeof name !== "string" || name.trim() === "") return badRequest("name must be a non-empty string");
      const id = createOwnPlaylist(world, userIds.listener, name);
      const playlist = world.playlists.get(id)!;
      const start = world.now() - count * 60_000;
      playlist.rows = Array.from({ length: count }, (_, i) => ({
        playlistTrackId: world.nextId(0x70),
        trackId: tracks[i % tracks.length].id,
        addedAtMs: start + i * 60_000,
        addedBy: userIds.listener,
      }));
      return json({ id, trackCount: count }, 201);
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
