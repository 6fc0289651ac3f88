import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { fail, notFound, parseBody } from "../request.ts";
import type { Route } from "../router.ts";
import { artworkUrl, iso } from "../views.ts";
import { createOwnPlaylist } from "./playlists.ts";
import { randomBytes } from "node:crypto";
import type { ImportJob, UserState, World } from "../world.ts";

// Linked accounts (Discord) and the Spotify playlist import. The outside services are
// never contacted: authorisation URLs point back at this service, whose stand-in
// authorisation page sends the browser to the application's callback link, and a
// connection completes with any well-formed hand-off code issued for the pending state.

const spotifyPlaylists = Array.from({ length: 7 }, (_, i) => ({
  id: `sp-${i + 1}`,
  name: ["Road Trip", "Focus", "Party", "Rainy Day", "Workout", "Dinner", "Old Favourites"][i],
  ownerName: i % 2 === 0 ? "spotify_user" : null,
  trackCount: 5 + i * 3,
  imageUrl: null,
  isCollaborative: i === 2,
}));

function connectStart(world: World, u: UserState, provider: string): C.ConnectAuthorizeResponse {
  const state = `state-${provider}-${world.nextId(0x60).slice(-6)}`;
  u.pendingConnect.set(provider, state);
  return { authorizeUrl: `${world.origin}/__connect/${provider}/authorize?state=${state}`, state };
}

/** The application's callback link of a provider: Spotify's comes back through the import. */
function connectCallbackLink(provider: string, query: Record<string, string>): string {
  const host = provider === "discord" ? "discord" : "import";
  return `tarvello://${host}/callback?${new URLSearchParams(query).toString()}`;
}

function pendingConnectOwner(world: World, provider: string, state: string): UserState | null {
  for (const u of world.users.values()) if (!u.deleted && u.pendingConnect.get(provider) === state) return u;
  return null;
}

function connectComplete(u: UserState, provider: string): void {
  if (!u.pendingConnect.has(provider)) fail(409, "conflict", "Start the connection again.", { reason: "no_pending_connection" });
  u.pendingConnect.delete(provider);
}

function importJobView(world: World, job: ImportJob): C.ImportJob {
  // The test import finishes at once: every song is matched.
  return {
    id: job.id,
    spotifyPlaylistId: job.spotifyPlaylistId,
    spotifyPlaylistName: job.spotifyPlaylistName,
    spotifyPlaylistImageUrl: artworkUrl(world, `spotify-${job.spotifyPlaylistId}`),
    targetPlaylistId: job.targetPlaylistId,
    status: "completed",
    totalTracks: job.totalTracks,
    processedTracks: job.totalTracks,
    matchedTracks: job.totalTracks,
    unmatchedTracks: 0,
    failedTracks: 0,
    errorCode: null,
    createdAtIso: iso(job.createdAtMs),
    completedAtIso: iso(job.createdAtMs + 1000),
  };
}

function discordSettings(u: UserState): C.DiscordSettings {
  return {
    configured: true,
    connected: u.discord.connected,
    enabled: u.discord.enabled,
    needsReconnect: false,
    sharingLive: u.discord.connected && u.discord.enabled && u.presence?.isPlaying === true,
    username: u.discord.username,
    avatarUrl: null,
  };
}

function requireSpotify(u: UserState): void {
  if (!u.spotify.connected) fail(409, "conflict", "Connect Spotify first.", { reason: "not_connected" });
}

export const connectionRoutes: Route[] = [
  {
    // The provider's authorisation page as the browser sees it: "deny" plays a user who refuses.
    method: "GET",
    path: "/__connect/:provider/authorize",
    auth: false,
    handle: ({ world, params, query }) => {
      const state = query.get("state") ?? "";
      if (!pendingConnectOwner(world, params.provider, state)) fail(400, "invalid_request", "This connection link is not valid.");
      const answer = query.has("deny") ? { [`${params.provider}_error`]: "denied", state } : { state, handoff: randomBytes(32).toString("base64url") };
      return { status: 302, headers: { location: connectCallbackLink(params.provider, answer) } };
    },
  },
  { method: "GET", path: "/api/v1/me/discord", handle: ({ world, userId }) => json(discordSettings(world.user(userId))) },
  {
    method: "PATCH",
    path: "/api/v1/me/discord",
    handle: ({ world, userId, body }) => {
      const { enabled } = parseBody(C.DiscordSharing, body);
      const u = world.user(userId);
      if (!u.discord.connected) fail(409, "conflict", "Connect Discord first.", { reason: "not_connected" });
      u.discord.enabled = enabled;
      return json({ enabled });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/me/discord",
    handle: ({ world, userId }) => {
      world.user(userId).discord = { connected: false, enabled: false, username: null };
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/me/discord/connect",
    handle: ({ world, userId, body }) => {
      parseBody(C.ConnectStartBody, body);
      return json(connectStart(world, world.user(userId), "discord"));
    },
  },
  {
    method: "POST",
    path: "/api/v1/me/discord/complete",
    handle: ({ world, userId, body }) => {
      parseBody(C.ConnectCompleteBody, body);
      const u = world.user(userId);
      connectComplete(u, "discord");
      u.discord = { connected: true, enabled: true, username: u.handle };
      return json({ connected: true });
    },
  },
  {
    method: "GET",
    path: "/api/v1/import",
    handle: ({ world, userId }) => {
      const u = world.user(userId);
      return json({
        configured: true,
        connected: u.spotify.connected,
        connectedAccountLabel: u.spotify.label,
        connectionKind: u.spotify.kind,
        history: u.imports.map((j) => importJobView(world, j)).reverse(),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/import/playlists",
    handle: ({ world, userId, query }) => {
      requireSpotify(world.user(userId));
      const offset = Math.max(0, Number.parseInt(query.get("offset") ?? "0", 10) || 0);
      const q = (query.get("query") ?? "").trim().toLowerCase();
      const matching = spotifyPlaylists.filter((p) => p.name.toLowerCase().includes(q));
      const limit = 5;
      return json({ items: matching.slice(offset, offset + limit), total: matching.length, offset, limit });
    },
  },
  {
    method: "POST",
    path: "/api/v1/import/start",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.StartImportBody, body);
      const u = world.user(userId);
      // Public links need no Spotify connection; the account's own playlists do.
      if ("spotifyPlaylistId" in form) requireSpotify(u);
      const spotifyId = "spotifyPlaylistId" in form ? form.spotifyPlaylistId : (/playlist\/([A-Za-z0-9]+)/.exec(form.spotifyUrl)?.[1] ?? "");
      const source = spotifyPlaylists.find((p) => p.id === spotifyId) ?? (spotifyId ? { id: spotifyId, name: "Shared playlist", trackCount: 5 } : null);
      if (!source) fail(400, "invalid_input", "That is not a Spotify playlist link.", { reason: "invalid_url" });
      const existing = u.imports.find((j) => j.spotifyPlaylistId === source.id);
      if (existing) return json({ job: importJobView(world, existing), reused: true });
      const job: ImportJob = {
        id: world.nextId(0x61),
        spotifyPlaylistId: source.id,
        spotifyPlaylistName: source.name,
        targetPlaylistId: createOwnPlaylist(world, userId, source.name),
        totalTracks: source.trackCount,
        createdAtMs: world.now(),
      };
      u.imports.push(job);
      return json({ job: importJobView(world, job), reused: false });
    },
  },
  {
    method: "POST",
    path: "/api/v1/import/spotify/profile",
    handle: ({ world, userId, body }) => {
      const { profile } = parseBody(C.LinkSpotifyProfileBody, body);
      const label = profile.trim().replace(/^.*\/user\//, "").replace(/[/?].*$/, "");
      world.user(userId).spotify = { connected: true, label, kind: "profile" };
      return json({ connected: true, connectedAccountLabel: label });
    },
  },
  {
    method: "GET",
    path: "/api/v1/import/jobs/:jobId",
    handle: ({ world, userId, params }) => {
      const job = world.user(userId).imports.find((j) => j.id === params.jobId);
      return job ? json({ job: importJobView(world, job) }) : notFound("The import");
    },
  },
  {
    method: "POST",
    path: "/api/v1/import/disconnect",
    handle: ({ world, userId }) => {
      world.user(userId).spotify = { connected: false, label: null, kind: null };
      return json({ disconnected: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/import/spotify/authorize",
    handle: ({ world, userId, body }) => {
      parseBody(C.SpotifyAuthorizeBody, body);
      return json(connectStart(world, world.user(userId), "spotify"));
    },
  },
  {
    method: "POST",
    path: "/api/v1/import/spotify/complete",
    handle: ({ world, userId, body }) => {
      parseBody(C.ConnectCompleteBody, body);
      const u = world.user(userId);
      connectComplete(u, "spotify");
      u.spotify = { connected: true, label: `${u.displayName} (Spotify)`, kind: "account" };
      return json({ connected: true });
    },
  },
];
