import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { forbidden, notFound, parseBody } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";
import { canEdit, canView, catalogItem, iso, playlistDetail, rowTrack } from "../views.ts";
import { bareId, type Playlist, type PlaylistRow, type World } from "../world.ts";
import { tracks } from "../world/seed.ts";

// Playlists: create, change, rows, saves, copies, health, versions and activity.

const dayMs = 86_400_000;
const activityPageSize = 10;

function findPlaylist(ctx: RouteContext): Playlist {
  const p = ctx.world.playlists.get(ctx.params.id);
  if (!p || !canView(ctx.world, p, ctx.userId)) notFound("The playlist");
  return p!;
}

function editablePlaylist(ctx: RouteContext): Playlist {
  const p = findPlaylist(ctx);
  if (!canEdit(ctx.world, p, ctx.userId)) forbidden("You cannot change this playlist.");
  return p;
}

/** Records a change of the track list: a new version and an activity entry. */
function recordChange(world: World, p: Playlist, actorId: string, operation: string, row: PlaylistRow | null, detail: string | null = null): void {
  p.version += 1;
  p.updatedAtMs = world.now();
  p.activity.push({
    id: world.nextId(0x71),
    operation,
    actorId,
    trackId: row?.trackId ?? null,
    detail,
    trackCountAfter: p.rows.length,
    createdAtMs: world.now(),
  });
  world.events.emit("playlist", { playlist: p, actorId, operation, trackId: row?.trackId ?? null });
}

function snapshotOf(world: World, p: Playlist, actorId: string, reason: C.SnapshotReason, label: string | null): void {
  p.snapshots.push({ id: world.nextId(0x72), reason, label, rows: p.rows.map((r) => ({ ...r })), createdAtMs: world.now(), createdBy: actorId });
}

function snapshotsView(ctx: RouteContext, p: Playlist): C.PlaylistSnapshotsResponse {
  const current = new Set(p.rows.map((r) => r.playlistTrackId));
  const snapshots = [...p.snapshots].reverse().map((s) => {
    const then = new Set(s.rows.map((r) => r.playlistTrackId));
    return {
      id: s.id,
      reason: s.reason,
      label: s.label,
      trackCount: s.rows.length,
      totalDurationMs: s.rows.reduce((sum, r) => sum + rowTrack(ctx.world, r).durationMs, 0),
      createdAt: iso(s.createdAtMs),
      createdByName: ctx.world.user(s.createdBy).displayName,
      addedSince: [...current].filter((id) => !then.has(id)).length,
      removedSince: [...then].filter((id) => !current.has(id)).length,
    };
  });
  return { snapshots, canRestore: canEdit(ctx.world, p, ctx.userId) };
}

function healthTrack(world: World, row: PlaylistRow): C.HealthTrack {
  const t = rowTrack(world, row);
  return {
    playlistTrackId: row.playlistTrackId,
    providerTrackId: row.trackId,
    title: t.title,
    artistNames: t.artists.map((a) => a.name).join(", "),
    artworkUrl: t.artworkUrl,
    addedAt: iso(row.addedAtMs),
  };
}

/** Rows to remove on a fix: every repeat of a song after its first row, and songs outside the catalogue. */
function problemRows(world: World, p: Playlist) {
  const byTrack = new Map<string, PlaylistRow[]>();
  for (const row of p.rows) byTrack.set(row.trackId, [...(byTrack.get(row.trackId) ?? []), row]);
  const duplicateGroups = [...byTrack.entries()].filter(([, rows]) => rows.length > 1);
  return {
    duplicateGroups,
    repeats: duplicateGroups.flatMap(([, rows]) => rows.slice(1)),
    unavailable: p.rows.filter((r) => !world.track(r.trackId)),
  };
}

function health(ctx: RouteContext, p: Playlist): C.PlaylistHealth {
  const { world } = ctx;
  const { duplicateGroups, repeats, unavailable } = problemRows(world, p);
  const now = world.now();
  const lastAdded = p.rows.reduce<number | null>((max, r) => (max === null || r.addedAtMs > max ? r.addedAtMs : max), null);
  const days = lastAdded === null ? null : Math.max(0, Math.floor((now - lastAdded) / dayMs));
  const distinct = new Set(p.rows.map((r) => r.trackId));
  const playedRecently = new Set(world.playsOf(ctx.userId).filter((pl) => pl.startedAtMs >= now - 30 * dayMs).map((pl) => pl.trackId));
  const ratio = distinct.size === 0 ? 0 : [...distinct].filter((id) => playedRecently.has(id)).length / distinct.size;
  const label = days !== null && days <= 7 ? "fresh" : days !== null && days <= 30 ? "steady" : "stale";
  const score = Math.max(0, Math.min(100, 100 - repeats.length * 10 - unavailable.length * 15 - (label === "stale" ? 10 : 0)));
  return {
    playlistId: p.id,
    trackCount: p.rows.length,
    score,
    duplicates: duplicateGroups.map(([key, rows]) => ({ key, tracks: rows.map((r) => healthTrack(world, r)) })),
    unavailable: unavailable.map((r) => healthTrack(world, r)),
    freshness: {
      lastAddedAt: lastAdded === null ? null : iso(lastAdded),
      daysSinceLastAdd: days,
      addedLast30Days: p.rows.filter((r) => r.addedAtMs >= now - 30 * dayMs).length,
      playedRecentlyRatio: Math.round(ratio * 100) / 100,
      label,
    },
    canFix: canEdit(world, p, ctx.userId) && (repeats.length > 0 || unavailable.length > 0),
    checkedAt: iso(now),
  };
}

function blendView(ctx: RouteContext, p: Playlist): Partial<C.BlendPlaylistDetail> {
  const blend = ctx.world.blends.find((b) => b.publicId === p.blendId);
  if (!blend) return {};
  const members = blend.memberIds.map((id) => ctx.world.user(id));
  return {
    blend: {
      blendId: blend.publicId,
      participants: members.map((m) => ({ userId: m.seed.id, displayName: m.displayName, handle: m.handle, avatarUrl: m.avatarUrl })),
      tasteMatchPercent: 72,
      description: `A blend of ${members.map((m) => m.displayName).join(" and ")}.`,
      viewerIsParticipant: blend.memberIds.includes(ctx.userId),
      isStale: false,
      addedByLabels: Object.fromEntries(p.rows.map((r) => [r.playlistTrackId, ctx.world.user(r.addedBy).displayName])),
    },
    suggestions: tracks.filter((t) => !p.rows.some((r) => r.trackId === t.id)).slice(0, 5).map((t) => catalogItem(ctx.world, t)),
  };
}

export const playlistRoutes: Route[] = [
  {
    method: "POST",
    path: "/api/v1/playlists",
    handle: ({ world, userId, body }) => {
      const { name } = parseBody(C.CreatePlaylistBody, body);
      const id = createOwnPlaylist(world, userId, name);
      return json({ id }, 201);
    },
  },
  { method: "GET", path: "/api/v1/playlists/:id", handle: (ctx) => {
      const p = ctx.world.playlists.get(ctx.params.id) ?? notFound("The playlist");
      return json({ ...playlistDetail(ctx.world, p, ctx.userId), ...(canView(ctx.world, p, ctx.userId) ? blendView(ctx, p) : {}) });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/playlists/:id",
    handle: (ctx) => {
      const patch = parseBody(C.UpdatePlaylistBody, ctx.body);
      const p = editablePlaylist(ctx);
      if (p.ownerId !== ctx.userId && (patch.visibility !== undefined || patch.isCollaborative !== undefined)) forbidden("Only the owner can change who sees this playlist.");
      if (patch.name !== undefined) p.name = patch.name;
      if (patch.description !== undefined) p.description = patch.description || null;
      if (patch.visibility !== undefined) p.visibility = patch.visibility;
      if (patch.isPinned !== undefined) p.isPinned = patch.isPinned;
      if (patch.excludeFromTaste !== undefined) p.excludeFromTaste = patch.excludeFromTaste;
      if (patch.isCollaborative !== undefined) p.isCollaborative = patch.isCollaborative;
      p.updatedAtMs = ctx.world.now();
      return json({ version: p.version, visibility: p.visibility });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/playlists/:id",
    handle: (ctx) => {
      const p = findPlaylist(ctx);
      if (p.ownerId !== ctx.userId) forbidden("Only the owner can delete this playlist.");
      // Those who saved it hear of it while it is still there to name its audience.
      ctx.world.events.emit("playlist", { playlist: p, actorId: ctx.userId, operation: "deleted", trackId: null });
      ctx.world.playlists.delete(p.id);
      for (const u of ctx.world.users.values()) for (const f of u.folders) f.playlistIds = f.playlistIds.filter((id) => id !== p.id);
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/tracks",
    handle: (ctx) => {
      const { track } = parseBody(C.AddPlaylistTrackBody, ctx.body);
      const p = editablePlaylist(ctx);
      const known = ctx.world.track(track.providerTrackId);
      const row: PlaylistRow = {
        playlistTrackId: ctx.world.nextId(0x70),
        trackId: known?.id ?? bareId(track.providerTrackId),
        addedAtMs: ctx.world.now(),
        addedBy: ctx.userId,
        ...(known ? {} : { input: { title: track.title, artistNames: track.artistNames, durationMs: track.durationMs, artworkUrl: track.artworkUrl } }),
      };
      p.rows.push(row);
      recordChange(ctx.world, p, ctx.userId, "add_track", row);
      return json({ version: p.version, trackCount: p.rows.length });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/playlists/:id/tracks",
    handle: (ctx) => {
      const { playlistTrackId } = parseBody(C.RemovePlaylistTrackBody, ctx.body);
      const p = editablePlaylist(ctx);
      const row = p.rows.find((r) => r.playlistTrackId === playlistTrackId) ?? notFound("The playlist row");
      p.rows = p.rows.filter((r) => r !== row);
      recordChange(ctx.world, p, ctx.userId, "remove_track", row);
      return json({ version: p.version, trackCount: p.rows.length });
    },
  },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/save",
    handle: (ctx) => {
      const p = findPlaylist(ctx);
      if (p.ownerId === ctx.userId) forbidden("Your own playlists are always in your library.");
      if (p.savedBy.has(ctx.userId)) p.savedBy.delete(ctx.userId);
      else p.savedBy.add(ctx.userId);
      return json({ isSaved: p.savedBy.has(ctx.userId), followerCount: p.savedBy.size });
    },
  },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/copy",
    handle: (ctx) => {
      const source = findPlaylist(ctx);
      const now = ctx.world.now();
      const id = ctx.world.nextId(0x10);
      ctx.world.playlists.set(id, {
        ...source,
        id,
        publicId: `pl-${id.slice(-6)}`,
        ownerId: ctx.userId,
        name: `${source.name} (copy)`,
        visibility: "private",
        isCollaborative: false,
        isPinned: false,
        version: 1,
        rows: source.rows.map((r) => ({ ...r, playlistTrackId: ctx.world.nextId(0x70), addedAtMs: now, addedBy: ctx.userId })),
        savedBy: new Set(),
        snapshots: [],
        activity: [],
        createdAtMs: now,
        updatedAtMs: now,
        blendId: null,
      });
      return json({ id, trackCount: source.rows.length }, 201);
    },
  },
  { method: "GET", path: "/api/v1/playlists/:id/health", handle: (ctx) => json(health(ctx, findPlaylist(ctx))) },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/health",
    handle: (ctx) => {
      const options = parseBody(C.FixPlaylistHealthBody, ctx.body);
      const p = editablePlaylist(ctx);
      const { repeats, unavailable } = problemRows(ctx.world, p);
      const remove = new Set([...(options.removeDuplicates ? repeats : []), ...(options.removeUnavailable ? unavailable : [])]);
      if (remove.size > 0) {
        snapshotOf(ctx.world, p, ctx.userId, "before_fix", null);
        p.rows = p.rows.filter((r) => !remove.has(r));
        recordChange(ctx.world, p, ctx.userId, "clean_up", null, `${remove.size} removed`);
      }
      return json({ removed: remove.size, trackCount: p.rows.length, version: p.version });
    },
  },
  { method: "GET", path: "/api/v1/playlists/:id/snapshots", handle: (ctx) => json(snapshotsView(ctx, findPlaylist(ctx))) },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/snapshots",
    handle: (ctx) => {
      const { label } = parseBody(C.SavePlaylistSnapshotBody, ctx.body);
      const p = editablePlaylist(ctx);
      snapshotOf(ctx.world, p, ctx.userId, "manual", label || null);
      return json(snapshotsView(ctx, p));
    },
  },
  {
    method: "POST",
    path: "/api/v1/playlists/:id/snapshots/:snapshotId/restore",
    handle: (ctx) => {
      const p = editablePlaylist(ctx);
      const snapshot = p.snapshots.find((s) => s.id === ctx.params.snapshotId) ?? notFound("The version");
      snapshotOf(ctx.world, p, ctx.userId, "before_restore", null);
      p.rows = snapshot.rows.map((r) => ({ ...r }));
      recordChange(ctx.world, p, ctx.userId, "restore", null, snapshot.label);
      return json({ trackCount: p.rows.length, version: p.version });
    },
  },
  {
    method: "GET",
    path: "/api/v1/playlists/:id/activity",
    handle: (ctx) => {
      const p = findPlaylist(ctx);
      const newestFirst = [...p.activity].reverse();
      const start = Math.max(0, Number.parseInt(ctx.query.get("cursor") ?? "0", 10) || 0);
      const entries = newestFirst.slice(start, start + activityPageSize).map((a) => {
        const actor = ctx.world.user(a.actorId);
        const t = a.trackId ? ctx.world.track(a.trackId) : undefined;
        return {
          id: a.id,
          operation: a.operation,
          actorName: actor.displayName,
          actorHandle: actor.handle,
          actorAvatarUrl: actor.avatarUrl,
          trackTitle: t?.title ?? null,
          trackArtistNames: t ? t.artistIds.map((id) => ctx.world.artist(id)!.name).join(", ") : null,
          detail: a.detail,
          trackCountAfter: a.trackCountAfter,
          createdAt: iso(a.createdAtMs),
        };
      });
      const next = start + activityPageSize;
      return json({ entries, nextCursor: next < newestFirst.length ? String(next) : null });
    },
  },
];

/** A new, empty private playlist of the user's own; answers its id. */
export function createOwnPlaylist(world: World, userId: string, name: string): string {
  const now = world.now();
  const id = world.nextId(0x10);
  world.playlists.set(id, {
    id,
    publicId: `pl-${id.slice(-6)}`,
    ownerId: userId,
    name,
    description: null,
    visibility: "private",
    isCollaborative: false,
    isPinned: false,
    excludeFromTaste: false,
    version: 1,
    rows: [],
    savedBy: new Set(),
    snapshots: [],
    activity: [{ id: world.nextId(0x71), operation: "create", actorId: userId, trackId: null, detail: name, trackCountAfter: 0, createdAtMs: now }],
    createdAtMs: now,
    updatedAtMs: now,
    artworkUrl: null,
    blendId: null,
  });
  return id;
}
