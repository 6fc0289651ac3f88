// Every endpoint function once against the test service, through a fetch that stands in
// for the host's "api" scheme: api://localhost is rewritten to the service's address.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { clearAccessTokenCache } from "@/testing/session";
import { createFakeBridge } from "@/testing/bridge";
import type { ApiResult } from "../client";
import { startTestService, type TestService } from "../../../../tests/service/src/server.ts";
import { apiEndpoints as api } from "./index";
import { completeSpotifyConnect, fetchPlaylistView, fetchStats, logPlay, requestSpotifyAuthorize } from "./outside";

// The page runs in WebKitGTK on Linux, whose user agent sends API calls to api://localhost.
vi.hoisted(() => {
  Object.defineProperty(navigator, "userAgent", { value: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", configurable: true });
});

const Tokens = z.object({ accessToken: z.string(), refreshToken: z.string() });

const realFetch = globalThis.fetch;
let service: TestService;
let tokens: z.infer<typeof Tokens>;

async function serviceJson(path: string, body: unknown): Promise<unknown> {
  const answer = await realFetch(service.url + path, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  return answer.json();
}

function standInForApiScheme(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
  if (!url.startsWith("api://localhost/")) throw new TypeError(`unexpected request to ${url}`);
  return realFetch(service.url + url.slice("api://localhost".length), init);
}

beforeAll(async () => {
  service = await startTestService({ port: 0 });
  tokens = Tokens.parse(await serviceJson("/api/v1/auth/login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" }));
});

afterAll(async () => {
  vi.unstubAllGlobals();
  await service?.close();
});

const users = {
  listener: ["listener@tarvello.test", "Listener-Pass-2024"],
  newcomer: ["newcomer@tarvello.test", "Newcomer-Pass-2024"],
  ada: ["ada@tarvello.test", "Ada-Friend-Pass-2024"],
  ben: ["ben@tarvello.test", "Ben-Friend-Pass-2024"],
} as const;

async function signInAs(user: keyof typeof users) {
  const [email, password] = users[user];
  tokens = Tokens.parse(await serviceJson("/api/v1/auth/login", { email, password }));
  signIn();
}

function signIn() {
  clearAccessTokenCache();
  createFakeBridge({
    auth_access_token: () => tokens.accessToken,
    auth_refresh: async () => {
      tokens = Tokens.parse(await serviceJson("/api/v1/auth/refresh", { refreshToken: tokens.refreshToken }));
      return tokens.accessToken;
    },
    auth_forget: () => null,
  });
  vi.stubGlobal("fetch", standInForApiScheme);
}

async function value<T>(result: Promise<ApiResult<T>>): Promise<T> {
  const answer = await result;
  if (!answer.ok) throw new Error(`${answer.failure.code}: ${answer.failure.message}`);
  return answer.value;
}

/** Runs the steps in order; the first failing one is named in the error. */
async function steps(list: [string, () => Promise<ApiResult<unknown>>][]) {
  for (const [name, run] of list) {
    const result = await run();
    if (!result.ok) throw new Error(`${name}: ${JSON.stringify(result.failure)}`);
  }
}

const pkce = "A".repeat(43);
const userIdOf = async (handle: string) => (await value(api.fetchProfile(handle))).userId;

describe("against the test service", () => {
  it("reads every catalogue, library, insight and account view", async () => {
    signIn();
    const reads: [string, Promise<ApiResult<unknown>>][] = [
      ["fetchResetTokenStatus", api.fetchResetTokenStatus("reset-valid")],
      ["fetchOAuthProviders", api.fetchOAuthProviders()],
      ["fetchMe", api.fetchMe()],
      ["fetchOnboardingOptions", api.fetchOnboardingOptions()],
      ["fetchPersonalization", api.fetchPersonalization()],
      ["fetchAccountSecurity", api.fetchAccountSecurity()],
      ["checkHandleAvailability", api.checkHandleAvailability("someone_new")],
      ["fetchAccountTaste", api.fetchAccountTaste()],
      ["fetchNotificationPreferences", api.fetchNotificationPreferences()],
      ["fetchListeningPrivacy", api.fetchListeningPrivacy()],
      ["fetchDiscordSettings", api.fetchDiscordSettings()],
      ["fetchImportOverview", api.fetchImportOverview()],
      ["fetchSongs", api.fetchSongs(["trk-01", "trk-02"])],
      ["fetchOfflineSource", api.fetchOfflineSource("trk-01")],
      ["search", api.search("light")],
      ["fetchHome", api.fetchHome()],
      ["fetchRecentlyPlayed", api.fetchRecentlyPlayed()],
      ["fetchDiscover", api.fetchDiscover()],
      ["fetchGenres", api.fetchGenres()],
      ["fetchTrackDetail", api.fetchTrackDetail("tarvello:track:trk-01")],
      ["fetchTrackLyrics", api.fetchTrackLyrics("trk-01")],
      ["fetchAlbumDetail", api.fetchAlbumDetail("alb-01")],
      ["fetchArtistDetail", api.fetchArtistDetail("art-1")],
      ["fetchArtistTracksPage", api.fetchArtistTracksPage("art-1", 0)],
      ["fetchRecommendations", api.fetchRecommendations(["trk-01"], 5, { mode: "discover", exclude: ["trk-02"] })],
      ["fetchTrackRecommendations", api.fetchTrackRecommendations("trk-01", 5)],
      ["fetchRecommendationPrefs", api.fetchRecommendationPrefs()],
      ["fetchRadioStations", api.fetchRadioStations()],
      ["fetchLibrary", api.fetchLibrary()],
      ["fetchLikedTracks", api.fetchLikedTracks()],
      ["fetchLikedMap", api.fetchLikedMap(["trk-01", "trk-02"])],
      ["fetchArtistFollowState", api.fetchArtistFollowState("art-1", "Aurora Vale")],
      ["fetchRecents", api.fetchRecents(0, 10)],
      ["fetchSmartFolders", api.fetchSmartFolders()],
      ["fetchCapsuleMonths", api.fetchCapsuleMonths()],
      ["fetchArchiveMonth", api.fetchArchiveMonth(null)],
      ["fetchDnaEvolution", api.fetchDnaEvolution()],
      ["fetchTimeMachine", api.fetchTimeMachine("month", null, new Date().toISOString().slice(0, 10))],
      ["fetchActiveJam", api.fetchActiveJam()],
      ["fetchJamInvite", api.fetchJamInvite("ADA123")],
      ["fetchBlends", api.fetchBlends()],
      ["fetchFriendsActivity", api.fetchFriendsActivity()],
      ["fetchFriendsListening", api.fetchFriendsListening()],
      ["fetchProfile", api.fetchProfile("ada_friend")],
      ["fetchBlockedUsers", api.fetchBlockedUsers()],
      ["fetchStats", fetchStats("30d")],
    ];
    const outcomes = await Promise.all(reads.map(async ([name, result]) => [name, (await result).ok ? "ok" : JSON.stringify(await result)]));
    expect(outcomes.filter(([, outcome]) => outcome !== "ok")).toEqual([]);
  });

  it("reads the views that need an id from another answer", async () => {
    signIn();
    const genres = await value(api.fetchGenres());
    const library = await value(api.fetchLibrary());
    const months = await value(api.fetchCapsuleMonths());
    const playlistId = library.playlists[0]?.id ?? "";
    await value(api.fetchGenreFeed(genres.genres[0]?.slug ?? "", 1));
    await value(api.fetchPlaylistDetail(playlistId));
    await value(fetchPlaylistView(playlistId));
    await value(api.fetchPlaylistHealth(playlistId));
    await value(api.fetchPlaylistSnapshots(playlistId));
    await value(api.fetchPlaylistActivity(playlistId, null));
    await value(api.fetchPlaylistDna(playlistId));
    const archive = await value(api.fetchArchiveMonth(null));
    await value(api.fetchArchiveDay(archive.days?.[0]?.date ?? new Date().toISOString().slice(0, 10)));
    if (months.months[0]) await value(api.fetchCapsule(months.months[0].periodKey));
  });

  it("makes every library and playlist change", async () => {
    await signInAs("listener");
    const folderId = (await value(api.createFolder("Road"))).id;
    const playlistId = (await value(api.createPlaylist("Trip"))).id;
    const row = { providerTrackId: "trk-01", title: "First Light", artworkUrl: null, durationMs: 8000, artistNames: "Aurora Vale" };
    await steps([
      ["toggleLike", () => api.toggleLike("trk-03")],
      ["toggleArtistFollow", () => api.toggleArtistFollow({ artistId: "art-2", artistName: "Neon Harbor", imageUrl: null, isFollowing: false })],
      ["setArtistPin", () => api.setArtistPin("art-2", true)],
      ["toggleAlbumSave", () => api.toggleAlbumSave({ albumId: "alb-02", albumTitle: "Harbor Lights", artworkUrl: null, isSaved: false })],
      ["updatePlaylist", () => api.updatePlaylist(playlistId, { description: "Songs for the road" })],
      ["addPlaylistTrack", () => api.addPlaylistTrack(playlistId, row)],
      ["addPlaylistTrack again", () => api.addPlaylistTrack(playlistId, { ...row, providerTrackId: "trk-02" })],
      ["addPlaylistToFolder", () => api.addPlaylistToFolder(folderId, playlistId)],
      ["removePlaylistFromFolder", () => api.removePlaylistFromFolder(folderId, playlistId)],
      ["updateFolder", () => api.updateFolder(folderId, { name: "Road trips", isPinned: true })],
      ["saveSidebarOrder", () => api.saveSidebarOrder([`folder:${folderId}`, `playlist:${playlistId}`])],
      ["autoOrganizeLibrary", () => api.autoOrganizeLibrary({ dimension: "genre" })],
      ["fixPlaylistHealth", () => api.fixPlaylistHealth(playlistId, { removeDuplicates: true, removeUnavailable: true })],
    ]);
    const snapshots = await value(api.savePlaylistSnapshot(playlistId, "Before"));
    const detail = await value(api.fetchPlaylistDetail(playlistId));
    const copyId = (await value(api.copyPlaylist(playlistId))).id;
    const adaPlaylist = (await value(api.fetchProfile("ada_friend"))).playlists[0]?.id ?? "";
    await steps([
      ["removePlaylistTrack", () => api.removePlaylistTrack(playlistId, detail.detail?.entries[0]?.playlistTrackId ?? "")],
      ["restorePlaylistSnapshot", () => api.restorePlaylistSnapshot(playlistId, snapshots.snapshots[0]?.id ?? "")],
      ["togglePlaylistSave", () => api.togglePlaylistSave(adaPlaylist)],
      ["deletePlaylist", () => api.deletePlaylist(copyId)],
      ["deleteFolder", () => api.deleteFolder(folderId)],
    ]);
  });

  it("makes every account, connection and recommendation change", async () => {
    await signInAs("listener");
    const avatar = new FormData();
    avatar.append("file", new Blob([new Uint8Array([137, 80, 78, 71])], { type: "image/png" }), "upload");
    avatar.append("crop", JSON.stringify({ x: 0, y: 0, width: 1, height: 1 }));
    await steps([
      ["saveTaste", () => api.saveTaste({ genres: ["ambient"], languages: ["en"], artists: [{ id: "art-1", name: "Aurora Vale" }] })],
      ["savePersonalization", () => api.savePersonalization({ appearance: { theme: "dark" } })],
      ["changePassword", () => api.changePassword({ currentPassword: "Listener-Pass-2024", newPassword: "Listener-Pass-2025", confirmPassword: "Listener-Pass-2025" })],
      ["changePassword back", () => api.changePassword({ currentPassword: "Listener-Pass-2025", newPassword: "Listener-Pass-2024", confirmPassword: "Listener-Pass-2024" })],
      ["updateAccountProfile", () => api.updateAccountProfile({ displayName: "Test Listener", handle: "test_listener", bio: "Hello" })],
      ["updateTaste", () => api.updateTaste({ genres: ["jazz"], artists: [{ name: "Blue Lantern Trio" }] })],
      ["updateUserPreferences", () => api.updateUserPreferences({ autoplay: true })],
      ["updateNotificationPreference", () => api.updateNotificationPreference({ type: "jam_invite", enabled: false })],
      ["updateListeningPrivacy", () => api.updateListeningPrivacy({ recentlyPlayed: "friends" })],
      ["uploadMedia", () => api.uploadMedia("avatar", avatar)],
      ["deleteMedia", () => api.deleteMedia("avatar")],
      ["startDiscordConnect", () => api.startDiscordConnect(pkce)],
      ["completeDiscordConnect", () => api.completeDiscordConnect(pkce, pkce)],
      ["updateDiscordSharing", () => api.updateDiscordSharing(true)],
      ["disconnectDiscord", () => api.disconnectDiscord()],
      ["requestSpotifyAuthorize", () => requestSpotifyAuthorize(pkce)],
      ["completeSpotifyConnect", () => completeSpotifyConnect(pkce, pkce)],
      ["linkSpotifyProfile", () => api.linkSpotifyProfile("https://open.spotify.com/user/listener")],
      ["updateRecommendationPrefs", () => api.updateRecommendationPrefs({ allowExplicit: false })],
      ["logPlay", async () => {
        await logPlay({
          trackId: "trk-01", trackTitle: "First Light", artistNames: "Aurora Vale", startedAtMs: Date.now() - 9000, msPlayed: 8000,
          trackDurationMs: 8000, wasSkipped: false, contextType: "album", contextId: "alb-01", listenerTimeZone: "UTC",
          repeatMode: "off", shuffleEnabled: false,
        });
        return { ok: true, value: undefined };
      }],
    ]);
    const page = await value(api.fetchSpotifyPlaylists(0, ""));
    const job = await value(api.startSpotifyImport(page.items[0]?.id ?? ""));
    const station = await value(api.startRadioStation("track", "trk-01"));
    await steps([
      ["fetchImportJob", () => api.fetchImportJob(job.job.id)],
      ["startSpotifyLinkImport", () => api.startSpotifyLinkImport(`https://open.spotify.com/playlist/${page.items[1]?.id ?? ""}`)],
      ["disconnectSpotify", () => api.disconnectSpotify()],
      ["fetchRadioNext", () => api.fetchRadioNext(station.station.id, ["trk-02"], 5)],
      ["retuneRadioStation", () => api.retuneRadioStation(station.station.id, { variety: "high", selection: "discover", filters: ["chill"] })],
      ["deleteRadioStation", () => api.deleteRadioStation(station.station.id)],
    ]);
  });

  it("makes every social change", async () => {
    await signInAs("listener");
    const benId = await userIdOf("ben_friend");
    const adaId = await userIdOf("ada_friend");
    const blend = await value(api.createBlend());
    const blends = await value(api.fetchBlends());
    await steps([
      ["fetchBlendInvite", () => api.fetchBlendInvite(blend.inviteCode)],
      ["resolveBlendPlaylist", () => api.resolveBlendPlaylist(blends.blends[0]?.publicId ?? "")],
      ["toggleFollow", () => api.toggleFollow(benId)],
      ["setUserBlocked", () => api.setUserBlocked(benId, true)],
      ["setUserBlocked off", () => api.setUserBlocked(benId, false)],
      ["forgetConnectDevice", () => api.forgetConnectDevice("device-1")],
      ["joinJam", () => api.joinJam("ADA123", "local")],
      ["fetchJamRoom", () => api.fetchJamRoom()],
      ["requestJamTicket", () => api.requestJamTicket()],
      ["leaveJam", () => api.leaveJam()],
      ["createJam", () => api.createJam("Listening party")],
      ["updateJamPermissions", () => api.updateJamPermissions({ guestsCanAddToQueue: false })],
      ["endJam", () => api.endJam()],
    ]);
    await signInAs("ada");
    await steps([
      ["joinBlend", () => api.joinBlend(blend.inviteCode)],
      ["kickJamParticipant", () => api.kickJamParticipant(benId)],
    ]);
    const adaBlends = await value(api.fetchBlends());
    await steps([["removeBlend", () => api.removeBlend(adaBlends.blends[0]?.publicId ?? "")]]);
    expect(adaId).not.toBe("");
  });

  it("renews an expired token once and goes on, then signs out everywhere and deletes an account", async () => {
    await signInAs("newcomer");
    await realFetch(`${service.url}/__test/expire-tokens`, { method: "POST" });
    await value(api.fetchMe());
    await value(api.logoutEverywhere());
    await signInAs("newcomer");
    await value(api.deleteAccount({ confirmText: "DELETE", currentPassword: "Newcomer-Pass-2024" }));
  });
});
