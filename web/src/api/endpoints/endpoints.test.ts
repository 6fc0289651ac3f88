import { beforeEach, describe, expect, it, vi } from "vitest";
import { clearAccessTokenCache } from "@/testing/session";
import { createFakeBridge } from "@/testing/bridge";
import { nativeApiBase } from "../nativeFetch";
import type { PlayLogEntry, RadioTune } from "../contracts";
import { jsonResponse, recordingFetch, type RecordedRequest } from "@/testing/fetch";
import { apiEndpoints as api } from "./index";
import { fetchLegacyLyrics } from "../legacyRoutes";
import { completeSpotifyConnect, fetchPlaylistView, fetchStats, logPlay, requestSpotifyAuthorize } from "./outside";

const apiBase = nativeApiBase();
const track = { title: "T", artworkUrl: null, durationMs: 1, providerTrackId: "trk-01", artistNames: "A" };
const tune: RadioTune = { variety: "medium", selection: "blend", filters: [] };
const uuid = "0b4f6a43-7f2f-4d4e-9b55-0d7c1e0e2f11";

const playLog: PlayLogEntry = {
  trackId: "trk-01",
  trackTitle: "T",
  artistNames: "A",
  startedAtMs: 1,
  msPlayed: 1000,
  trackDurationMs: 8000,
  wasSkipped: false,
  contextType: "album",
  contextId: null,
  listenerTimeZone: "UTC",
  repeatMode: "off",
  shuffleEnabled: false,
};

interface Case {
  name: string;
  run: () => Promise<unknown>;
  method: string;
  path: string;
  body?: unknown;
  public?: boolean;
  timeoutMs?: number;
}

const get = (name: string, run: () => Promise<unknown>, path: string, extra: Partial<Case> = {}): Case => ({
  name,
  run,
  method: "GET",
  path,
  ...extra,
});
const send = (name: string, run: () => Promise<unknown>, method: string, path: string, body?: unknown): Case => ({
  name,
  run,
  method,
  path,
  body,
});

const cases: Case[] = [
  get("fetchResetTokenStatus", () => api.fetchResetTokenStatus("a b"), "/api/v1/auth/password/reset?token=a+b", { public: true }),
  get("fetchOAuthProviders", () => api.fetchOAuthProviders(), "/api/v1/auth/oauth/providers", { public: true }),
  get("fetchMe", () => api.fetchMe(), "/api/v1/me"),
  get("fetchMe with a time-out", () => api.fetchMe({ timeoutMs: 5000 }), "/api/v1/me", { timeoutMs: 5000 }),
  send("logoutEverywhere", () => api.logoutEverywhere(), "POST", "/api/v1/auth/logout-all"),
  get("fetchOnboardingOptions", () => api.fetchOnboardingOptions(), "/api/v1/onboarding/options"),
  send("saveTaste", () => api.saveTaste({ genres: ["pop"], languages: [], artists: [] }), "POST", "/api/v1/onboarding/taste", {
    genres: ["pop"],
    languages: [],
    artists: [],
  }),
  get("fetchPersonalization", () => api.fetchPersonalization(), "/api/v1/account/personalization"),
  send("savePersonalization", () => api.savePersonalization({ appearance: { theme: "dark" } }), "PUT", "/api/v1/account/personalization", {
    appearance: { theme: "dark" },
  }),
  get("fetchAccountSecurity", () => api.fetchAccountSecurity(), "/api/v1/account/security"),
  send("changePassword", () => api.changePassword({ currentPassword: "a", newPassword: "b", confirmPassword: "b" }), "POST", "/api/v1/account/password", {
    currentPassword: "a",
    newPassword: "b",
    confirmPassword: "b",
  }),
  send("updateAccountProfile", () => api.updateAccountProfile({ displayName: "D", handle: "h", bio: "" }), "PATCH", "/api/v1/account/profile", {
    displayName: "D",
    handle: "h",
    bio: "",
  }),
  get("checkHandleAvailability", () => api.checkHandleAvailability("h&x"), "/api/v1/account/handle?handle=h%26x"),
  get("fetchAccountTaste", () => api.fetchAccountTaste(), "/api/v1/account/taste"),
  send("updateTaste", () => api.updateTaste({ genres: ["g"], artists: [{ name: "n" }] }), "PATCH", "/api/v1/account/taste", {
    genres: ["g"],
    artists: [{ name: "n" }],
  }),
  send("deleteAccount", () => api.deleteAccount({ confirmText: "DELETE" }), "DELETE", "/api/v1/account", { confirmText: "DELETE" }),
  send("updateUserPreferences", () => api.updateUserPreferences({ autoplay: false }), "PATCH", "/api/v1/me", { autoplay: false }),
  get("fetchNotificationPreferences", () => api.fetchNotificationPreferences(), "/api/v1/account/notifications"),
  send("updateNotificationPreference", () => api.updateNotificationPreference({ type: "jam_invite", enabled: true }), "PUT", "/api/v1/account/notifications", {
    type: "jam_invite",
    enabled: true,
  }),
  get("fetchListeningPrivacy", () => api.fetchListeningPrivacy(), "/api/v1/me/listening-privacy"),
  send("updateListeningPrivacy", () => api.updateListeningPrivacy({ recentlyPlayed: "private" }), "PATCH", "/api/v1/me/listening-privacy", {
    recentlyPlayed: "private",
  }),
  { ...send("uploadMedia", () => api.uploadMedia("avatar", new FormData()), "POST", "/api/v1/media/avatar"), timeoutMs: 60_000 },
  send("deleteMedia", () => api.deleteMedia("cover", "pl-1"), "DELETE", "/api/v1/media/cover?playlistId=pl-1"),
  send("deleteMedia without a playlist", () => api.deleteMedia("banner"), "DELETE", "/api/v1/media/banner"),
  get("fetchDiscordSettings", () => api.fetchDiscordSettings(), "/api/v1/me/discord"),
  send("updateDiscordSharing", () => api.updateDiscordSharing(true), "PATCH", "/api/v1/me/discord", { enabled: true }),
  send("disconnectDiscord", () => api.disconnectDiscord(), "DELETE", "/api/v1/me/discord"),
  send("startDiscordConnect", () => api.startDiscordConnect("c"), "POST", "/api/v1/me/discord/connect", { codeChallenge: "c" }),
  send("completeDiscordConnect", () => api.completeDiscordConnect("h", "v"), "POST", "/api/v1/me/discord/complete", {
    handoff: "h",
    codeVerifier: "v",
  }),
  get("fetchImportOverview", () => api.fetchImportOverview(), "/api/v1/import"),
  get("fetchSpotifyPlaylists", () => api.fetchSpotifyPlaylists(20, "road trip"), "/api/v1/import/playlists?offset=20&query=road%20trip"),
  send("startSpotifyImport", () => api.startSpotifyImport("sp1"), "POST", "/api/v1/import/start", { spotifyPlaylistId: "sp1" }),
  send("startSpotifyLinkImport", () => api.startSpotifyLinkImport("u"), "POST", "/api/v1/import/start", { spotifyUrl: "u" }),
  send("linkSpotifyProfile", () => api.linkSpotifyProfile("p"), "POST", "/api/v1/import/spotify/profile", { profile: "p" }),
  get("fetchImportJob", () => api.fetchImportJob("job 1"), "/api/v1/import/jobs/job%201"),
  send("disconnectSpotify", () => api.disconnectSpotify(), "POST", "/api/v1/import/disconnect", {}),
  get("fetchSongs", () => api.fetchSongs(["a", "b"]), "/api/v1/songs?ids=a%2Cb"),
  get("fetchOfflineSource", () => api.fetchOfflineSource("a"), "/api/v1/songs?ids=a&purpose=offline"),
  get("search", () => api.search("a b"), "/api/v1/search?q=a+b"),
  get("fetchHome", () => api.fetchHome(), "/api/v1/home"),
  get("fetchRecentlyPlayed", () => api.fetchRecentlyPlayed(), "/api/v1/home/recently-played"),
  get("fetchDiscover", () => api.fetchDiscover(), "/api/v1/discover"),
  get("fetchGenres", () => api.fetchGenres(), "/api/v1/genres"),
  get("fetchGenreFeed", () => api.fetchGenreFeed("hip hop", 2), "/api/v1/genres/hip%20hop?page=2"),
  get("fetchTrackDetail", () => api.fetchTrackDetail("tarvello:track:trk-01"), "/api/v1/tracks/tarvello%3Atrack%3Atrk-01"),
  get("fetchTrackLyrics", () => api.fetchTrackLyrics("trk-01"), "/api/v1/tracks/trk-01/lyrics"),
  get("fetchAlbumDetail", () => api.fetchAlbumDetail("alb-01"), "/api/v1/albums/alb-01"),
  get("fetchArtistDetail", () => api.fetchArtistDetail("art-1"), "/api/v1/artists/art-1"),
  get("fetchArtistTracksPage", () => api.fetchArtistTracksPage("art-1", 40), "/api/v1/artists/art-1/tracks?cursor=40"),
  get("fetchPlaylistDetail", () => api.fetchPlaylistDetail("pl-1"), "/api/v1/playlists/pl-1"),
  get("fetchRecommendations", () => api.fetchRecommendations(["a", "b"], 20), "/api/v1/recommendations?seeds=a%2Cb&limit=20"),
  get(
    "fetchRecommendations with every option",
    () => api.fetchRecommendations(["a"], 5, { station: "s", mode: "discover", exclude: ["x", "y"] }),
    "/api/v1/recommendations?seeds=a&limit=5&station=s&mode=discover&exclude=x%2Cy",
  ),
  get("fetchRecommendations with an empty exclude", () => api.fetchRecommendations(["a"], 5, { exclude: [] }), "/api/v1/recommendations?seeds=a&limit=5"),
  get("fetchTrackRecommendations", () => api.fetchTrackRecommendations("trk-01", 10), "/api/v1/tracks/trk-01/recommendations?limit=10"),
  get("fetchRecommendationPrefs", () => api.fetchRecommendationPrefs(), "/api/v1/me/recommendation-prefs"),
  send("updateRecommendationPrefs", () => api.updateRecommendationPrefs({ allowExplicit: false }), "PATCH", "/api/v1/me/recommendation-prefs", {
    allowExplicit: false,
  }),
  send("startRadioStation", () => api.startRadioStation("track", "trk-01"), "POST", "/api/v1/radio", { seedType: "track", seedId: "trk-01" }),
  send("startRadioStation with a tune", () => api.startRadioStation("artist", "art-1", tune), "POST", "/api/v1/radio", {
    seedType: "artist",
    seedId: "art-1",
    tune,
  }),
  get("fetchRadioNext", () => api.fetchRadioNext("st-1", ["a", "b"], 10), "/api/v1/radio/st-1/next?limit=10&exclude=a%2Cb"),
  get("fetchRadioNext without exclusions", () => api.fetchRadioNext("st-1", [], 10), "/api/v1/radio/st-1/next?limit=10"),
  send("retuneRadioStation", () => api.retuneRadioStation("st-1", tune), "PATCH", "/api/v1/radio/st-1", tune),
  get("fetchRadioStations", () => api.fetchRadioStations(), "/api/v1/radio"),
  send("deleteRadioStation", () => api.deleteRadioStation("st-1"), "DELETE", "/api/v1/radio/st-1"),
  get("fetchLibrary", () => api.fetchLibrary(), "/api/v1/library"),
  get("fetchLikedTracks", () => api.fetchLikedTracks(), "/api/v1/library/liked"),
  send("toggleLike", () => api.toggleLike("trk-01"), "POST", "/api/v1/library/likes", { trackId: "trk-01" }),
  send("fetchLikedMap", () => api.fetchLikedMap(["a"]), "POST", "/api/v1/library/likes/batch", { trackIds: ["a"] }),
  send(
    "toggleArtistFollow",
    () => api.toggleArtistFollow({ artistId: "art-1", artistName: "A", imageUrl: null, isFollowing: false }),
    "POST",
    "/api/v1/library/artists/follow",
    { artistId: "art-1", artistName: "A", imageUrl: null, isFollowing: false },
  ),
  get("fetchArtistFollowState", () => api.fetchArtistFollowState("art-1", "Aurora Vale"), "/api/v1/library/artists/art-1?name=Aurora%20Vale"),
  get("fetchArtistFollowState without a name", () => api.fetchArtistFollowState("art-1", ""), "/api/v1/library/artists/art-1"),
  send("setArtistPin", () => api.setArtistPin("art-1", true), "PATCH", "/api/v1/library/artists/art-1", { isPinned: true }),
  send(
    "toggleAlbumSave",
    () => api.toggleAlbumSave({ albumId: "alb-01", albumTitle: "M", artworkUrl: null, isSaved: true }),
    "POST",
    "/api/v1/library/albums/save",
    { albumId: "alb-01", albumTitle: "M", artworkUrl: null, isSaved: true },
  ),
  get("fetchRecents", () => api.fetchRecents(0, 50), "/api/v1/library/recents?offset=0&limit=50"),
  send("createFolder", () => api.createFolder("F"), "POST", "/api/v1/library/folders", { name: "F" }),
  send("updateFolder", () => api.updateFolder("f-1", { isPinned: true }), "PATCH", "/api/v1/library/folders/f-1", { isPinned: true }),
  send("deleteFolder", () => api.deleteFolder("f-1"), "DELETE", "/api/v1/library/folders/f-1"),
  send("addPlaylistToFolder", () => api.addPlaylistToFolder("f-1", uuid), "POST", "/api/v1/library/folders/f-1/playlists", { playlistId: uuid }),
  send("removePlaylistFromFolder", () => api.removePlaylistFromFolder("f-1", uuid), "DELETE", "/api/v1/library/folders/f-1/playlists", {
    playlistId: uuid,
  }),
  send("saveSidebarOrder", () => api.saveSidebarOrder(["a", "b"]), "PUT", "/api/v1/library/sidebar-order", { order: ["a", "b"] }),
  get("fetchSmartFolders", () => api.fetchSmartFolders(), "/api/v1/library/smart-folders"),
  send("autoOrganizeLibrary", () => api.autoOrganizeLibrary({ dimension: "genre" }), "POST", "/api/v1/library/auto-organize", { dimension: "genre" }),
  send("createPlaylist", () => api.createPlaylist("P"), "POST", "/api/v1/playlists", { name: "P" }),
  send("updatePlaylist", () => api.updatePlaylist("pl-1", { name: "Q" }), "PATCH", "/api/v1/playlists/pl-1", { name: "Q" }),
  send("deletePlaylist", () => api.deletePlaylist("pl-1"), "DELETE", "/api/v1/playlists/pl-1"),
  send("addPlaylistTrack", () => api.addPlaylistTrack("pl-1", track), "POST", "/api/v1/playlists/pl-1/tracks", { track }),
  send("removePlaylistTrack", () => api.removePlaylistTrack("pl-1", "row-1"), "DELETE", "/api/v1/playlists/pl-1/tracks", {
    playlistTrackId: "row-1",
  }),
  send("togglePlaylistSave", () => api.togglePlaylistSave("pl-1"), "POST", "/api/v1/playlists/pl-1/save", {}),
  send("copyPlaylist", () => api.copyPlaylist("pl-1"), "POST", "/api/v1/playlists/pl-1/copy", {}),
  get("fetchPlaylistHealth", () => api.fetchPlaylistHealth("pl-1"), "/api/v1/playlists/pl-1/health"),
  send("fixPlaylistHealth", () => api.fixPlaylistHealth("pl-1", { removeDuplicates: true, removeUnavailable: false }), "POST", "/api/v1/playlists/pl-1/health", {
    removeDuplicates: true,
    removeUnavailable: false,
  }),
  get("fetchPlaylistSnapshots", () => api.fetchPlaylistSnapshots("pl-1"), "/api/v1/playlists/pl-1/snapshots"),
  send("savePlaylistSnapshot", () => api.savePlaylistSnapshot("pl-1", null), "POST", "/api/v1/playlists/pl-1/snapshots", { label: null }),
  send("restorePlaylistSnapshot", () => api.restorePlaylistSnapshot("pl-1", "s-1"), "POST", "/api/v1/playlists/pl-1/snapshots/s-1/restore", {}),
  get("fetchPlaylistActivity", () => api.fetchPlaylistActivity("pl-1", "c 1"), "/api/v1/playlists/pl-1/activity?cursor=c%201"),
  get("fetchPlaylistActivity without a cursor", () => api.fetchPlaylistActivity("pl-1", null), "/api/v1/playlists/pl-1/activity"),
  get("fetchCapsule", () => api.fetchCapsule("2024-05"), "/api/v1/capsule/2024-05"),
  get("fetchCapsuleMonths", () => api.fetchCapsuleMonths(), "/api/v1/capsule/months"),
  get("fetchArchiveMonth", () => api.fetchArchiveMonth("2024-05"), "/api/v1/archive?month=2024-05"),
  get("fetchArchiveMonth without a month", () => api.fetchArchiveMonth(null), "/api/v1/archive"),
  get("fetchArchiveDay", () => api.fetchArchiveDay("2024-05-01"), "/api/v1/archive/day?date=2024-05-01"),
  get("fetchDnaEvolution", () => api.fetchDnaEvolution(), "/api/v1/dna/evolution"),
  get(
    "fetchTimeMachine",
    () => api.fetchTimeMachine("week", "2024-05-01", "2024-06-01"),
    "/api/v1/time-machine?granularity=week&date=2024-05-01&today=2024-06-01",
  ),
  get("fetchTimeMachine without a date", () => api.fetchTimeMachine("day", null, "2024-06-01"), "/api/v1/time-machine?granularity=day&today=2024-06-01"),
  get("fetchPlaylistDna", () => api.fetchPlaylistDna("pl-1"), "/api/v1/playlist-dna/pl-1"),
  send("createJam", () => api.createJam(), "POST", "/api/v1/jam", {}),
  send("createJam with a name", () => api.createJam("Party"), "POST", "/api/v1/jam", { name: "Party" }),
  send("joinJam", () => api.joinJam("ADA123", "local"), "POST", "/api/v1/jam/join", { joinCode: "ADA123", playbackMode: "local" }),
  get("fetchJamInvite", () => api.fetchJamInvite("ADA123"), "/api/v1/jam/invite?code=ADA123"),
  get("fetchActiveJam", () => api.fetchActiveJam(), "/api/v1/jam/active"),
  get("fetchJamRoom", () => api.fetchJamRoom(), "/api/v1/jam/room"),
  send("updateJamPermissions", () => api.updateJamPermissions({ guestsCanAddToQueue: false }), "PATCH", "/api/v1/jam/permissions", {
    guestsCanAddToQueue: false,
  }),
  send("kickJamParticipant", () => api.kickJamParticipant(uuid), "POST", "/api/v1/jam/kick", { userId: uuid }),
  send("leaveJam", () => api.leaveJam(), "POST", "/api/v1/jam/leave"),
  send("endJam", () => api.endJam(), "POST", "/api/v1/jam/end"),
  send("requestJamTicket", () => api.requestJamTicket(), "POST", "/api/v1/jam/ticket"),
  get("fetchBlends", () => api.fetchBlends(), "/api/v1/blend"),
  send("createBlend", () => api.createBlend(), "POST", "/api/v1/blend"),
  send("joinBlend", () => api.joinBlend("code"), "POST", "/api/v1/blend/join", { inviteCode: "code" }),
  get("fetchBlendInvite", () => api.fetchBlendInvite("code"), "/api/v1/blend/invite?code=code"),
  send("resolveBlendPlaylist", () => api.resolveBlendPlaylist("b-1"), "POST", "/api/v1/blend/b-1/playlist"),
  send("removeBlend", () => api.removeBlend("b-1"), "DELETE", "/api/v1/blend/b-1"),
  get("fetchFriendsActivity", () => api.fetchFriendsActivity(), "/api/v1/friends/activity?limit=40"),
  get("fetchFriendsListening", () => api.fetchFriendsListening(), "/api/v1/friends/listening"),
  get("fetchProfile", () => api.fetchProfile("ada_friend"), "/api/v1/profiles/ada_friend"),
  send("toggleFollow", () => api.toggleFollow(uuid), "POST", "/api/v1/social/follow", { targetUserId: uuid }),
  get("fetchBlockedUsers", () => api.fetchBlockedUsers(), "/api/v1/social/block"),
  send("setUserBlocked blocking", () => api.setUserBlocked(uuid, true), "POST", "/api/v1/social/block", { targetUserId: uuid }),
  send("setUserBlocked unblocking", () => api.setUserBlocked(uuid, false), "DELETE", "/api/v1/social/block", { targetUserId: uuid }),
  send("forgetConnectDevice", () => api.forgetConnectDevice("d-1"), "DELETE", "/api/v1/connect/devices/d-1"),
  send("requestSpotifyAuthorize", () => requestSpotifyAuthorize("c"), "POST", "/api/v1/import/spotify/authorize", { codeChallenge: "c" }),
  send("completeSpotifyConnect", () => completeSpotifyConnect("h", "v"), "POST", "/api/v1/import/spotify/complete", { handoff: "h", codeVerifier: "v" }),
  get("fetchPlaylistView", () => fetchPlaylistView("pl-1"), "/api/v1/playlists/pl-1"),
  get("fetchStats", () => fetchStats("30d"), "/api/v1/stats?period=30d"),
  send("logPlay", () => logPlay(playLog), "POST", "/api/v1/analytics/plays", playLog),
];

let requests: RecordedRequest[];
let timeouts: number[];

beforeEach(() => {
  clearAccessTokenCache();
  createFakeBridge({ auth_access_token: () => "tok" });
  const recorder = recordingFetch(() => jsonResponse({}));
  requests = recorder.requests;
  vi.stubGlobal("fetch", recorder.fetchImpl);
  const realSetTimeout = globalThis.setTimeout;
  timeouts = [];
  vi.spyOn(globalThis, "setTimeout").mockImplementation(((handler: () => void, ms?: number) => {
    timeouts.push(ms ?? 0);
    return realSetTimeout(handler, ms);
  }) as typeof setTimeout);
  return () => vi.unstubAllGlobals();
});

// The user's own changes: the host holds a quit for these requests, and for no other.
const userChanges = new Set([
  "saveTaste", "savePersonalization", "updateAccountProfile", "updateTaste", "updateUserPreferences", "updateNotificationPreference",
  "updateListeningPrivacy", "uploadMedia", "deleteMedia", "deleteMedia without a playlist", "updateDiscordSharing",
  "updateRecommendationPrefs", "retuneRadioStation", "deleteRadioStation", "toggleLike", "toggleArtistFollow", "setArtistPin",
  "toggleAlbumSave", "createFolder", "updateFolder", "deleteFolder", "addPlaylistToFolder", "removePlaylistFromFolder", "saveSidebarOrder",
  "autoOrganizeLibrary", "createPlaylist", "updatePlaylist", "deletePlaylist", "addPlaylistTrack", "removePlaylistTrack",
  "togglePlaylistSave", "copyPlaylist", "fixPlaylistHealth", "savePlaylistSnapshot", "restorePlaylistSnapshot", "createBlend", "joinBlend",
  "removeBlend", "toggleFollow", "setUserBlocked blocking", "setUserBlocked unblocking", "forgetConnectDevice",
]);

function bodyText(body: BodyInit | null): string | undefined {
  if (body === null) return undefined;
  if (typeof body === "string") return body;
  return new TextDecoder().decode(body as Uint8Array);
}

describe("the endpoint catalogue", () => {
  it("has a row for every function", () => {
    const named = new Set(cases.map((c) => c.name.split(" ")[0]));
    expect(Object.keys(api).filter((name) => !named.has(name))).toEqual([]);
  });

  it.each(cases)("$name", async ({ name, run, method, path, body, public: isPublic, timeoutMs }) => {
    await run();
    expect(requests).toHaveLength(1);
    const [request] = requests as [RecordedRequest];
    expect(request.method).toBe(method);
    expect(request.url).toBe(apiBase + path);
    const headers = { ...request.headers };
    const contentType = headers["content-type"];
    delete headers["content-type"];
    expect(headers).toEqual({
      accept: "application/json",
      "x-tarvello-client": "tarvello-desktop/1.13.1",
      ...(isPublic ? {} : { authorization: "Bearer tok" }),
      ...(userChanges.has(name) ? { "x-tarvello-change": "1" } : {}),
    });
    if (request.body instanceof Uint8Array) {
      expect(contentType).toMatch(/^multipart\/form-data; boundary=/);
    } else {
      expect(contentType).toBe(body === undefined ? undefined : "application/json");
      expect(bodyText(request.body)).toBe(body === undefined ? undefined : JSON.stringify(body));
    }
    expect(timeouts).toContain(timeoutMs ?? 20_000);
  });
});

describe("unsafe path parts", () => {
  it.each([
    ["a parent segment", () => api.fetchTrackDetail("..")],
    ["a current segment", () => api.deleteRadioStation(".")],
    ["an empty segment", () => api.fetchProfile("")],
    ["a second segment", () => api.restorePlaylistSnapshot("pl-1", "..")],
    ["an unknown media slot", () => api.uploadMedia("../account" as never, new FormData())],
    ["a media slot of another case", () => api.deleteMedia("Avatar" as never)],
  ])("refuses %s without sending anything", async (_, run) => {
    const result = await run();
    expect(result).toMatchObject({ ok: false, failure: { code: "invalid_request", httpStatus: null } });
    expect(requests).toHaveLength(0);
  });

  it("keeps an encoded separator inside its segment", async () => {
    await api.fetchAlbumDetail("a/../../me?x=1#y");
    expect(requests[0]?.url).toBe(`${apiBase}/api/v1/albums/a%2F..%2F..%2Fme%3Fx%3D1%23y`);
  });

  it("encodes query values written into the path", async () => {
    await api.fetchRecents("1&limit=500" as never, 5);
    expect(requests[0]?.url).toBe(`${apiBase}/api/v1/library/recents?offset=1%26limit%3D500&limit=5`);
  });
});

describe("lyrics past any real song", () => {
  const sized = (bytes: number) => "la ".repeat(Math.ceil(bytes / 3));
  it.each([
    ["a song's plain lyrics of 2 MB", () => jsonResponse({ lyrics: sized(2_000_000), snippet: null }), () => api.fetchTrackLyrics("trk-01"), { ok: false, failure: { code: "too_large" } }],
    ["a song's plain lyrics of 500 kB", () => jsonResponse({ lyrics: sized(500_000), snippet: null }), () => api.fetchTrackLyrics("trk-01"), { ok: true, value: { snippet: null } }],
    ["synced lines of 2 MB", () => jsonResponse({ synced: true, lines: [{ timeMs: 0, text: sized(2_000_000) }] }), () => fetchLegacyLyrics("trk-01"), { ok: true, value: { ok: false, reason: "too_large" } }],
    ["3,001 synced lines", () => jsonResponse({ synced: true, lines: Array.from({ length: 3001 }, () => ({ timeMs: 0, text: "la" })) }), () => fetchLegacyLyrics("trk-01"), { ok: true, value: { ok: false, reason: "too_large" } }],
    ["3,000 synced lines", () => jsonResponse({ synced: true, lines: Array.from({ length: 3000 }, () => ({ timeMs: 0, text: "la" })) }), () => fetchLegacyLyrics("trk-01"), { ok: true, value: { ok: true, synced: true } }],
  ])("%s", async (_, answer, read, expected) => {
    vi.stubGlobal("fetch", recordingFetch(answer).fetchImpl);
    expect(await read()).toMatchObject(expected);
  });
});

describe("browsing answers drawn whole", () => {
  // A home, discover or genre answer of a megabyte is hundreds of shelves: refused unread.
  const shelf = (bytes: number) => ({ title: "s".repeat(bytes), items: [] });
  const home = (bytes: number) => ({ recentlyPlayed: [], madeForYou: [], shelves: [shelf(bytes)], suggested: [] });
  const discover = (bytes: number) => ({ topArtists: [], trending: [], charts: [], newReleases: [], featuredPlaylists: [], pad: "p".repeat(bytes) });
  it.each([
    ["a home of 1.1 MB", () => jsonResponse(home(1_100_000)), () => api.fetchHome(), { ok: false, failure: { code: "too_large" } }],
    ["a home of 900 kB", () => jsonResponse(home(900_000)), () => api.fetchHome(), { ok: true }],
    ["a discover of 1.1 MB", () => jsonResponse(discover(1_100_000)), () => api.fetchDiscover(), { ok: false, failure: { code: "too_large" } }],
    ["recently played of 1.1 MB", () => jsonResponse({ recentlyPlayed: [], pad: "p".repeat(1_100_000) }), () => api.fetchRecentlyPlayed(), { ok: false, failure: { code: "too_large" } }],
    ["a genre list of 1.1 MB", () => jsonResponse({ genres: [], pad: "p".repeat(1_100_000) }), () => api.fetchGenres(), { ok: false, failure: { code: "too_large" } }],
    ["a genre's page of 1.1 MB", () => jsonResponse({ pad: "p".repeat(1_100_000) }), () => api.fetchGenreFeed("pop", 1), { ok: false, failure: { code: "too_large" } }],
    ["a search of 1.1 MB", () => jsonResponse({ pad: "p".repeat(1_100_000) }), () => api.search("a"), { ok: false, failure: { code: "too_large" } }],
  ])("%s", async (_, answer, read, expected) => {
    vi.stubGlobal("fetch", recordingFetch(answer).fetchImpl);
    expect(await read()).toMatchObject(expected);
  });
});
