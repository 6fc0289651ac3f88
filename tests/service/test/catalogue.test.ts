import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import * as C from "../../../web/src/api/contracts/index.ts";
import { wrongShapeBody } from "../src/faults.ts";
import { useService } from "./helpers.ts";

// One request to every endpoint the client calls, in an order where later calls use
// what earlier ones created; each answer must pass its contract schema.

interface Schema {
  safeParse(value: unknown): { success: boolean; error?: { issues: unknown[] } };
}

interface Case {
  name: string;
  method?: string;
  path: (v: Vars) => string;
  body?: (v: Vars) => unknown;
  /** A multipart body instead of JSON. */
  form?: boolean;
  schema: Schema;
  auth?: boolean;
  keep?: (answer: any, v: Vars) => void;
}

type Vars = Record<string, string>;

const focus = "00000010-0000-4000-8000-000000000001";
const blendPlaylist = "00000010-0000-4000-8000-000000000005";
const ada = "00000000-0000-4000-8000-000000000003";
const ben = "00000000-0000-4000-8000-000000000004";
const challenge = "a".repeat(43);
const tune = { variety: "high", selection: "discover", filters: ["chill"] };
const today = new Date().toISOString().slice(0, 10);
const month = today.slice(0, 7);
const lastMonth = new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(5)) - 2, 1)).toISOString().slice(0, 7);
const playLog = {
  trackId: "trk-01",
  trackTitle: "First Light",
  artistNames: "Aurora Vale",
  startedAtMs: Date.now() - 10_000,
  msPlayed: 6000,
  trackDurationMs: 6000,
  wasSkipped: false,
  contextType: "album",
  contextId: "alb-01",
  listenerTimeZone: "UTC",
  repeatMode: "off",
  shuffleEnabled: false,
};
const presence = { trackId: "trk-02", positionMs: 1000, durationMs: 7000, isPlaying: true, deviceId: null, contextType: "album", contextId: null };
const trackInput = { providerTrackId: "trk-30", title: "Barish", artistNames: "Rhea Sunder", durationMs: 7000, artworkUrl: null };
const outsideTrack = { providerTrackId: "ext-123", title: "Outside Song", artistNames: "Someone Else", durationMs: 5000, artworkUrl: null };

const cases: Case[] = [
  // Sign-in support and the current user.
  { name: "reset token status", path: () => "/api/v1/auth/password/reset?token=reset-valid", schema: C.ResetTokenStatusResponse, auth: false },
  { name: "sign-in providers", path: () => "/api/v1/auth/oauth/providers", schema: C.OAuthProvidersResponse, auth: false },
  { name: "current user", path: () => "/api/v1/me", schema: C.MeResponse },
  { name: "playback preferences", method: "PATCH", path: () => "/api/v1/me", body: () => ({ crossfadeSeconds: 6, autoplay: false }), schema: C.OkResponse },
  // Onboarding and personalisation.
  { name: "onboarding options", path: () => "/api/v1/onboarding/options", schema: C.OnboardingOptions },
  { name: "onboarding artist search", path: () => "/api/v1/onboarding/artists?q=neon", schema: C.OnboardingArtistSearch },
  { name: "save taste", method: "POST", path: () => "/api/v1/onboarding/taste", body: () => ({ genres: ["Jazz"], languages: ["English"], artists: [{ id: "art-4", name: "Blue Lantern Trio" }] }), schema: C.OnboardingDone },
  { name: "personalisation", path: () => "/api/v1/account/personalization", schema: C.PersonalizationResponse },
  { name: "save appearance", method: "PUT", path: () => "/api/v1/account/personalization", body: () => ({ appearance: { theme: "light" } }), schema: C.PersonalizationSaved },
  // Account.
  { name: "account security", path: () => "/api/v1/account/security", schema: C.AccountSecurity },
  { name: "change password", method: "POST", path: () => "/api/v1/account/password", body: () => ({ currentPassword: "Listener-Pass-2024", newPassword: "Listener-Pass-2025", confirmPassword: "Listener-Pass-2025" }), schema: C.PasswordChanged },
  { name: "profile", method: "PATCH", path: () => "/api/v1/account/profile", body: () => ({ displayName: "Test Listener", handle: "test_listener", bio: "Hello" }), schema: C.AccountProfile },
  { name: "handle availability", path: () => "/api/v1/account/handle?handle=fresh_handle", schema: C.HandleAvailability },
  { name: "account taste", path: () => "/api/v1/account/taste", schema: C.AccountTaste },
  { name: "update taste", method: "PATCH", path: () => "/api/v1/account/taste", body: () => ({ genres: ["Jazz"], artists: [{ name: "Aurora Vale" }] }), schema: C.OkResponse },
  { name: "notification preferences", path: () => "/api/v1/account/notifications", schema: C.NotificationPreferences },
  { name: "notification preference", method: "PUT", path: () => "/api/v1/account/notifications", body: () => ({ type: "jam_invite", enabled: false }), schema: C.NotificationPreferences },
  { name: "listening privacy", path: () => "/api/v1/me/listening-privacy", schema: C.ListeningPrivacy },
  { name: "update listening privacy", method: "PATCH", path: () => "/api/v1/me/listening-privacy", body: () => ({ recentlyPlayed: "private" }), schema: C.ListeningPrivacy },
  { name: "upload avatar", method: "POST", path: () => "/api/v1/media/avatar", form: true, schema: C.MediaUploadResponse },
  { name: "delete avatar", method: "DELETE", path: () => "/api/v1/media/avatar", schema: C.MediaUploadResponse },
  // Linked accounts and import.
  { name: "discord settings", path: () => "/api/v1/me/discord", schema: C.DiscordSettings },
  { name: "discord connect", method: "POST", path: () => "/api/v1/me/discord/connect", body: () => ({ codeChallenge: challenge }), schema: C.ConnectAuthorizeResponse },
  { name: "discord complete", method: "POST", path: () => "/api/v1/me/discord/complete", body: () => ({ handoff: "h".repeat(43), codeVerifier: "v".repeat(43) }), schema: C.DiscordConnected },
  { name: "discord sharing", method: "PATCH", path: () => "/api/v1/me/discord", body: () => ({ enabled: false }), schema: C.DiscordSharing },
  { name: "discord disconnect", method: "DELETE", path: () => "/api/v1/me/discord", schema: C.OkResponse },
  { name: "import overview", path: () => "/api/v1/import", schema: C.ImportOverview },
  { name: "spotify authorize", method: "POST", path: () => "/api/v1/import/spotify/authorize", body: () => ({ codeChallenge: challenge }), schema: C.SpotifyAuthorizeResponse },
  { name: "spotify complete", method: "POST", path: () => "/api/v1/import/spotify/complete", body: () => ({ handoff: "h".repeat(43), codeVerifier: "v".repeat(43) }), schema: C.SpotifyConnected },
  { name: "spotify playlists", path: () => "/api/v1/import/playlists?offset=0&query=", schema: C.SpotifyPlaylistsPage },
  { name: "start import", method: "POST", path: () => "/api/v1/import/start", body: () => ({ spotifyPlaylistId: "sp-1" }), schema: C.ImportJobResponse, keep: (a, v) => (v.job = a.job.id) },
  { name: "start link import", method: "POST", path: () => "/api/v1/import/start", body: () => ({ spotifyUrl: "https://open.spotify.com/playlist/abc123" }), schema: C.ImportJobResponse },
  { name: "import job", path: (v) => `/api/v1/import/jobs/${v.job}`, schema: C.ImportJobResponse },
  { name: "spotify profile", method: "POST", path: () => "/api/v1/import/spotify/profile", body: () => ({ profile: "https://open.spotify.com/user/someone" }), schema: C.SpotifyProfileLinked },
  { name: "spotify disconnect", method: "POST", path: () => "/api/v1/import/disconnect", body: () => ({}), schema: C.ImportDisconnected },
  // Catalogue, search and playback sources.
  { name: "songs", path: () => "/api/v1/songs?ids=trk-01,trk-02", schema: C.SongsResponse },
  { name: "offline source", path: () => "/api/v1/songs?ids=trk-03&purpose=offline", schema: C.SongsResponse },
  { name: "search", path: () => "/api/v1/search?q=neon", schema: C.SearchResponse },
  { name: "home", path: () => "/api/v1/home", schema: C.HomeResponse },
  { name: "recently played", path: () => "/api/v1/home/recently-played", schema: C.RecentlyPlayedResponse },
  { name: "discover", path: () => "/api/v1/discover", schema: C.DiscoverResponse },
  { name: "genres", path: () => "/api/v1/genres", schema: C.GenresResponse },
  { name: "genre feed", path: () => "/api/v1/genres/synthwave?page=1", schema: C.GenreFeedResponse },
  { name: "track detail", path: () => `/api/v1/tracks/${encodeURIComponent("tarvello:track:trk-06")}`, schema: C.TrackDetail },
  { name: "a test tone's track detail", path: () => "/api/v1/tracks/ladder-1", schema: C.TrackDetail },
  { name: "track lyrics", path: () => "/api/v1/tracks/trk-06/lyrics", schema: C.TrackLyrics },
  { name: "synced lyrics", path: () => "/api/v1/tracks/trk-06/lyrics/lines", schema: C.SyncedLyrics },
  { name: "album detail", path: () => "/api/v1/albums/alb-02", schema: C.AlbumDetail },
  { name: "artist detail", path: () => "/api/v1/artists/art-5", schema: C.ArtistDetail },
  { name: "artist tracks", path: () => "/api/v1/artists/art-1/tracks?cursor=5", schema: C.ArtistTracksPage },
  { name: "playlist detail", path: () => `/api/v1/playlists/${focus}`, schema: C.PlaylistDetailResponse },
  { name: "blend playlist detail", path: () => `/api/v1/playlists/${blendPlaylist}`, schema: C.BlendPlaylistDetail },
  // Recommendations and radio.
  { name: "recommendations", path: () => "/api/v1/recommendations?seeds=trk-01,trk-06&limit=5&mode=discover&exclude=trk-02", schema: C.RecommendationsResponse },
  { name: "track recommendations", path: () => "/api/v1/tracks/trk-01/recommendations?limit=4", schema: C.RecommendationsResponse },
  { name: "recommendation prefs", path: () => "/api/v1/me/recommendation-prefs", schema: C.RecommendationPrefs },
  { name: "update recommendation prefs", method: "PATCH", path: () => "/api/v1/me/recommendation-prefs", body: () => ({ languages: [" EN ", "es"], allowExplicit: false }), schema: C.RecommendationPrefs },
  { name: "start radio", method: "POST", path: () => "/api/v1/radio", body: () => ({ seedType: "artist", seedId: "art-2", tune }), schema: C.RadioStationTracks, keep: (a, v) => (v.station = a.station.id) },
  { name: "radio next", path: (v) => `/api/v1/radio/${v.station}/next?limit=5&exclude=trk-06`, schema: C.RadioStationTracks },
  { name: "retune radio", method: "PATCH", path: (v) => `/api/v1/radio/${v.station}`, body: () => ({ variety: "low", selection: "familiar", filters: [] }), schema: C.RetunedStation },
  { name: "radio stations", path: () => "/api/v1/radio", schema: C.RadioStationsResponse },
  { name: "delete radio", method: "DELETE", path: (v) => `/api/v1/radio/${v.station}`, schema: C.StationDeleted },
  { name: "play log", method: "POST", path: () => "/api/v1/analytics/plays", body: () => playLog, schema: C.OkResponse },
  { name: "presence", method: "POST", path: () => "/api/v1/me/now-playing", body: () => presence, schema: C.OkResponse },
  // Library.
  { name: "library", path: () => "/api/v1/library", schema: C.LibraryResponse },
  { name: "liked tracks", path: () => "/api/v1/library/liked", schema: C.LikedTracksResponse },
  { name: "toggle like", method: "POST", path: () => "/api/v1/library/likes", body: () => ({ trackId: "trk-02" }), schema: C.LikeState },
  { name: "liked map", method: "POST", path: () => "/api/v1/library/likes/batch", body: () => ({ trackIds: ["trk-01", "trk-02", "trk-50"] }), schema: C.LikedMapResponse },
  { name: "follow artist", method: "POST", path: () => "/api/v1/library/artists/follow", body: () => ({ artistId: "art-6", artistName: "Sol de Marzo", imageUrl: null, isFollowing: false }), schema: C.FollowState },
  { name: "artist follow state", path: () => "/api/v1/library/artists/art-6?name=Sol%20de%20Marzo", schema: C.ArtistFollowState },
  { name: "pin artist", method: "PATCH", path: () => "/api/v1/library/artists/art-6", body: () => ({ isPinned: true }), schema: C.OkResponse },
  { name: "save album", method: "POST", path: () => "/api/v1/library/albums/save", body: () => ({ albumId: "alb-07", albumTitle: "Kaze", artworkUrl: null, isSaved: false }), schema: C.AlbumSaveState },
  { name: "recents", path: () => "/api/v1/library/recents?offset=0&limit=10", schema: C.RecentsPage },
  { name: "create folder", method: "POST", path: () => "/api/v1/library/folders", body: () => ({ name: " Evening " }), schema: C.CreatedFolder, keep: (a, v) => (v.folder = a.id) },
  { name: "update folder", method: "PATCH", path: (v) => `/api/v1/library/folders/${v.folder}`, body: () => ({ isPinned: true }), schema: C.OkResponse },
  { name: "folder add", method: "POST", path: (v) => `/api/v1/library/folders/${v.folder}/playlists`, body: () => ({ playlistId: focus }), schema: C.OkResponse },
  { name: "folder remove", method: "DELETE", path: (v) => `/api/v1/library/folders/${v.folder}/playlists`, body: () => ({ playlistId: focus }), schema: C.OkResponse },
  { name: "delete folder", method: "DELETE", path: (v) => `/api/v1/library/folders/${v.folder}`, schema: C.OkResponse },
  { name: "sidebar order", method: "PUT", path: () => "/api/v1/library/sidebar-order", body: () => ({ order: ["liked", focus] }), schema: C.OkResponse },
  { name: "smart folders", path: () => "/api/v1/library/smart-folders", schema: C.SmartFoldersResponse },
  { name: "auto organise", method: "POST", path: () => "/api/v1/library/auto-organize", body: () => ({ dimension: "mood" }), schema: C.AutoOrganizeResult },
  // Playlists.
  { name: "create playlist", method: "POST", path: () => "/api/v1/playlists", body: () => ({ name: "Test list" }), schema: C.CreatedPlaylist, keep: (a, v) => (v.playlist = a.id) },
  { name: "update playlist", method: "PATCH", path: (v) => `/api/v1/playlists/${v.playlist}`, body: () => ({ description: " Fresh ", visibility: "public" }), schema: C.PlaylistUpdated },
  { name: "add track", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/tracks`, body: () => ({ track: trackInput }), schema: C.PlaylistTracksChanged },
  { name: "add outside track", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/tracks`, body: () => ({ track: outsideTrack }), schema: C.PlaylistTracksChanged },
  { name: "add repeat", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/tracks`, body: () => ({ track: trackInput }), schema: C.PlaylistTracksChanged },
  { name: "playlist rows", path: (v) => `/api/v1/playlists/${v.playlist}`, schema: C.BlendPlaylistDetail, keep: (a, v) => (v.row = a.detail.entries[0].playlistTrackId) },
  { name: "save version", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/snapshots`, body: () => ({ label: " Before clean-up " }), schema: C.PlaylistSnapshotsResponse, keep: (a, v) => (v.snapshot = a.snapshots[0].id) },
  { name: "playlist health", path: (v) => `/api/v1/playlists/${v.playlist}/health`, schema: C.PlaylistHealth },
  { name: "fix playlist", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/health`, body: () => ({ removeDuplicates: true, removeUnavailable: true }), schema: C.PlaylistFixResult },
  { name: "versions", path: (v) => `/api/v1/playlists/${v.playlist}/snapshots`, schema: C.PlaylistSnapshotsResponse },
  { name: "restore version", method: "POST", path: (v) => `/api/v1/playlists/${v.playlist}/snapshots/${v.snapshot}/restore`, body: () => ({}), schema: C.SnapshotRestored },
  { name: "remove track", method: "DELETE", path: (v) => `/api/v1/playlists/${v.playlist}/tracks`, body: (v) => ({ playlistTrackId: v.row }), schema: C.PlaylistTracksChanged },
  { name: "activity", path: (v) => `/api/v1/playlists/${v.playlist}/activity`, schema: C.PlaylistActivityPage },
  { name: "save someone's playlist", method: "POST", path: () => "/api/v1/playlists/00000010-0000-4000-8000-000000000004/save", body: () => ({}), schema: C.PlaylistSaveState },
  { name: "copy playlist", method: "POST", path: () => `/api/v1/playlists/${focus}/copy`, body: () => ({}), schema: C.CopiedPlaylist },
  { name: "delete playlist", method: "DELETE", path: (v) => `/api/v1/playlists/${v.playlist}`, schema: C.OkResponse },
  // Listening insights.
  ...C.StatsPeriod.options.map((period): Case => ({ name: `statistics ${period}`, path: () => `/api/v1/stats?period=${period}`, schema: C.StatsResponse })),
  { name: "capsule months", path: () => "/api/v1/capsule/months", schema: C.CapsuleMonthsResponse },
  { name: "capsule of last month", path: () => `/api/v1/capsule/${lastMonth}`, schema: C.CapsuleResponse },
  { name: "capsule of this month", path: () => `/api/v1/capsule/${month}`, schema: C.CapsuleResponse },
  { name: "archive", path: () => "/api/v1/archive", schema: C.ArchiveMonth },
  { name: "archive month", path: () => `/api/v1/archive?month=${lastMonth}`, schema: C.ArchiveMonth },
  { name: "archive day", path: () => `/api/v1/archive/day?date=${lastMonth}-15`, schema: C.ArchiveDay },
  { name: "taste evolution", path: () => "/api/v1/dna/evolution", schema: C.DnaEvolutionResponse },
  ...C.TimeMachineGranularity.options.map((g): Case => ({ name: `time machine ${g}`, path: () => `/api/v1/time-machine?granularity=${g}&today=${today}`, schema: C.TimeMachineResponse })),
  { name: "time machine of a date", path: () => `/api/v1/time-machine?granularity=week&date=${lastMonth}-10&today=${today}`, schema: C.TimeMachineResponse },
  { name: "playlist analysis", path: () => `/api/v1/playlist-dna/${focus}`, schema: C.PlaylistDnaResponse },
  // Shared listening sessions.
  { name: "no session yet", path: () => "/api/v1/jam/active", schema: C.ActiveJamResponse },
  { name: "jam invite", path: () => "/api/v1/jam/invite?code=ada123", schema: C.JamInvite },
  { name: "join jam", method: "POST", path: () => "/api/v1/jam/join", body: () => ({ joinCode: " ada123 ", playbackMode: "remote" }), schema: C.JoinedJam },
  { name: "jam room as guest", path: () => "/api/v1/jam/room", schema: C.JamRoom },
  { name: "leave jam", method: "POST", path: () => "/api/v1/jam/leave", schema: C.OkResponse },
  { name: "create jam", method: "POST", path: () => "/api/v1/jam", body: () => ({ name: "Test session" }), schema: C.CreatedJam },
  { name: "active jam", path: () => "/api/v1/jam/active", schema: C.ActiveJamResponse },
  { name: "jam permissions", method: "PATCH", path: () => "/api/v1/jam/permissions", body: () => ({ guestsCanControlPlayback: true }), schema: C.JamPermissions },
  { name: "jam ticket", method: "POST", path: () => "/api/v1/jam/ticket", schema: C.JamTicket },
  { name: "end jam", method: "POST", path: () => "/api/v1/jam/end", schema: C.OkResponse },
  // Blends, friends and profiles.
  { name: "blends", path: () => "/api/v1/blend", schema: C.BlendsResponse },
  { name: "create blend", method: "POST", path: () => "/api/v1/blend", schema: C.CreatedBlend },
  { name: "blend invite", path: () => "/api/v1/blend/invite?code=BlendInviteAdaListener01", schema: C.BlendInvite },
  { name: "join blend", method: "POST", path: () => "/api/v1/blend/join", body: () => ({ inviteCode: " BlendInviteAdaListener01 " }), schema: C.JoinedBlend },
  { name: "blend playlist", method: "POST", path: () => "/api/v1/blend/blend-ada-listener/playlist", schema: C.BlendPlaylistRef },
  { name: "friends activity", path: () => "/api/v1/friends/activity?limit=40", schema: C.FriendsActivityResponse },
  { name: "friends listening", path: () => "/api/v1/friends/listening", schema: C.FriendsListeningResponse },
  { name: "profile of a friend", path: () => "/api/v1/profiles/ada_friend", schema: C.UserProfile },
  { name: "own profile", path: () => "/api/v1/profiles/test_listener", schema: C.UserProfile },
  { name: "follow", method: "POST", path: () => "/api/v1/social/follow", body: () => ({ targetUserId: ada }), schema: C.FollowResult },
  { name: "block", method: "POST", path: () => "/api/v1/social/block", body: () => ({ targetUserId: ben }), schema: C.BlockState },
  { name: "blocked users", path: () => "/api/v1/social/block", schema: C.BlockedUsersResponse },
  { name: "unblock", method: "DELETE", path: () => "/api/v1/social/block", body: () => ({ targetUserId: ben }), schema: C.BlockState },
  { name: "remove blend", method: "DELETE", path: () => "/api/v1/blend/blend-ada-listener", schema: C.OkResponse },
  { name: "forget device", method: "DELETE", path: () => "/api/v1/connect/devices/00000000-0000-4000-8000-0000000000d1", schema: C.DeviceForgotten },
  // Last: these end the session.
  { name: "sign out everywhere", method: "POST", path: () => "/api/v1/auth/logout-all", schema: C.OkResponse },
];

const service = useService();

async function login(email: string, password: string): Promise<string> {
  const res = await fetch(`${service().url}/api/v1/auth/login`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ email, password }) });
  assert.equal(res.status, 200);
  const pair = C.LoginResponse.parse(await res.json());
  return pair.accessToken;
}

function send(c: Case, vars: Vars, token: string | null): Promise<Response> {
  const headers: Record<string, string> = { accept: "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  let body: BodyInit | undefined;
  if (c.form) {
    const form = new FormData();
    form.append("file", new Blob([new Uint8Array([137, 80, 78, 71])], { type: "image/png" }), "upload");
    body = form;
  } else if (c.body) {
    headers["content-type"] = "application/json";
    body = JSON.stringify(c.body(vars));
  }
  return fetch(`${service().url}${c.path(vars)}`, { method: c.method ?? "GET", headers, body });
}

describe("every endpoint answers what its contract accepts", () => {
  const vars: Vars = {};
  let token = "";
  before(async () => {
    token = await login("listener@tarvello.test", "Listener-Pass-2024");
  });
  for (const c of cases) {
    it(`${c.method ?? "GET"} ${c.name}`, async () => {
      const res = await send(c, vars, c.auth === false ? null : token);
      const text = await res.text();
      assert.ok(res.ok, `${res.status} ${text}`);
      const parsed = c.schema.safeParse(JSON.parse(text));
      assert.ok(parsed.success, `${JSON.stringify(parsed.error?.issues)}\n${text.slice(0, 400)}`);
      c.keep?.(JSON.parse(text), vars);
    });
  }
});

describe("authentication and contracts", () => {
  it("answers 401 with an error body to every authenticated endpoint without a token", async () => {
    for (const c of cases.filter((x) => x.auth !== false)) {
      const res = await send(c, { job: "j", station: "s", folder: "f", playlist: "p", snapshot: "s", row: "r" }, null);
      assert.equal(res.status, 401, c.name);
      assert.ok(C.ApiErrorBody.safeParse(await res.json()).success, c.name);
    }
  });

  it("the wrong-shape fault is refused by every contract", () => {
    for (const c of cases) assert.equal(c.schema.safeParse(wrongShapeBody).success, false, c.name);
  });

  it("refuses a body that breaks the declared request shape", async () => {
    const token = await login("ada@tarvello.test", "Ada-Friend-Pass-2024");
    const res = await fetch(`${service().url}/api/v1/library/folders`, {
      method: "POST",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify({ name: "   " }),
    });
    assert.equal(res.status, 400);
    const body = C.ApiErrorBody.parse(await res.json());
    assert.equal(body.error.code, "invalid_input");
  });
});
