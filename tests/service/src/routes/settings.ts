import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { fail, parseBody } from "../request.ts";
import type { Route } from "../router.ts";
import { artistImage, artworkUrl, genreName, iso } from "../views.ts";
import type { UserState, World } from "../world.ts";
import { artists, genres, languageNames } from "../world/seed.ts";

// The account screens, onboarding, personalisation, uploads, notifications and privacy.

const reservedHandles = new Set(["admin", "support", "tarvello", "root"]);
const uploadSlots = new Set(["avatar", "banner", "playlist-cover"]);

function handleStatus(world: World, u: UserState, raw: string): C.HandleAvailability {
  const parsed = C.handlePattern.safeParse(raw);
  if (!parsed.success) return { status: "invalid", handle: null, message: "Use 3 to 32 letters, digits or underscores." };
  const handle = parsed.data;
  if (handle === u.handle) return { status: "yours", handle, message: null };
  if (reservedHandles.has(handle)) return { status: "reserved", handle, message: "That handle is reserved." };
  if (world.userByHandle(handle)) return { status: "taken", handle, message: "That handle is taken." };
  return { status: "available", handle, message: null };
}

function onboardingArtist(world: World, a: (typeof artists)[number]): C.OnboardingArtist {
  return { id: a.id, name: a.name, imageUrl: artistImage(world, a), subtitle: genreName(a.genre) };
}

function notificationPreferences(u: UserState): C.NotificationPreferences {
  return { preferences: [...u.notifications].map(([type, enabled]) => ({ type, enabled })) };
}

export const settingsRoutes: Route[] = [
  {
    method: "GET",
    path: "/api/v1/account/security",
    handle: ({ world, userId }) => {
      const u = world.user(userId);
      const logins = world.sessionsOf(userId).map((s) => ({
        id: s.id,
        ipAddress: "127.0.0.1",
        userAgent: "tarvello-desktop/1.15.4",
        client: "Tarvello desktop",
        approximateLocation: null,
        lastSeenAtMs: world.now(),
      }));
      return json({ email: u.seed.email, hasPassword: true, logins });
    },
  },
  {
    method: "POST",
    path: "/api/v1/account/password",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.ChangePasswordBody, body);
      const u = world.user(userId);
      if (form.currentPassword !== u.password) fail(400, "invalid_input", "Your current password is not right.", { reason: "wrong_password" });
      if (form.newPassword !== form.confirmPassword) fail(400, "invalid_input", "The new passwords do not match.", { reason: "mismatch" });
      const strong = C.passwordRule.safeParse(form.newPassword);
      if (!strong.success) fail(400, "invalid_input", strong.error.issues[0].message, { reason: "weak_password" });
      u.password = form.newPassword;
      return json({ ok: true, sessionsRevoked: false });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/account/profile",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.UpdateProfileBody, body);
      const u = world.user(userId);
      const status = handleStatus(world, u, form.handle);
      if (status.status !== "available" && status.status !== "yours") fail(409, "conflict", status.message ?? "That handle cannot be used.", { reason: status.status });
      const displayName = form.displayName.trim();
      if (displayName.length < 1 || displayName.length > 80) fail(400, "invalid_input", "Enter a name of 1 to 80 characters.", { reason: "display_name" });
      u.displayName = displayName;
      u.handle = status.handle!;
      if (form.bio !== undefined) u.bio = form.bio.trim() || null;
      return json({ displayName: u.displayName, handle: u.handle, bio: u.bio });
    },
  },
  {
    method: "GET",
    path: "/api/v1/account/handle",
    handle: ({ world, userId, query }) => json(handleStatus(world, world.user(userId), query.get("handle") ?? "")),
  },
  {
    method: "GET",
    path: "/api/v1/account/taste",
    handle: ({ world, userId }) => {
      const { taste } = world.user(userId);
      return json({ genres: taste.genres.map(genreName), artists: taste.artists.map((a) => a.name), availableGenres: genres.map((g) => g.name) });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/account/taste",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.UpdateTasteBody, body);
      const u = world.user(userId);
      u.taste = { ...u.taste, genres: form.genres.map((name) => genres.find((g) => g.name === name)?.slug ?? name), artists: form.artists };
      return json({ ok: true });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/account",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.DeleteAccountBody, body);
      const u = world.user(userId);
      if (form.confirmText.trim() !== "DELETE") fail(400, "invalid_input", 'Type "DELETE" to confirm.', { reason: "confirm_text" });
      if (form.currentPassword !== u.password) fail(400, "invalid_input", "Your current password is not right.", { reason: "wrong_password" });
      u.deleted = true;
      world.revoke(userId);
      return json({ ok: true });
    },
  },
  {
    method: "GET",
    path: "/api/v1/account/notifications",
    handle: ({ world, userId }) => json(notificationPreferences(world.user(userId))),
  },
  {
    method: "PUT",
    path: "/api/v1/account/notifications",
    handle: ({ world, userId, body }) => {
      const { type, enabled } = parseBody(C.NotificationPreference, body);
      const u = world.user(userId);
      u.notifications.set(type, enabled);
      return json(notificationPreferences(u));
    },
  },
  { method: "GET", path: "/api/v1/me/listening-privacy", handle: ({ world, userId }) => json(world.user(userId).listeningPrivacy) },
  {
    method: "PATCH",
    path: "/api/v1/me/listening-privacy",
    handle: ({ world, userId, body }) => {
      const patch = parseBody(C.ListeningPrivacyPatch, body);
      const u = world.user(userId);
      u.listeningPrivacy = { ...u.listeningPrivacy, ...patch };
      return json(u.listeningPrivacy);
    },
  },
  {
    method: "POST",
    path: "/api/v1/media/:slot",
    handle: ({ world, userId, params, rawBody, headers }) => {
      if (!uploadSlots.has(params.slot)) fail(404, "not_found", "There is no such image slot.");
      const type = String(headers["content-type"] ?? "");
      if (!type.startsWith("multipart/form-data") || !rawBody.includes('name="file"')) fail(400, "invalid_input", "Choose an image to upload.", { reason: "no_file" });
      const u = world.user(userId);
      const url = artworkUrl(world, `upload-${params.slot}-${world.nextId(0x50)}`);
      if (params.slot === "avatar") u.avatarUrl = url;
      if (params.slot === "banner") u.bannerUrl = url;
      return json({ url });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/media/:slot",
    handle: ({ world, userId, params }) => {
      if (!uploadSlots.has(params.slot)) fail(404, "not_found", "There is no such image slot.");
      const u = world.user(userId);
      if (params.slot === "avatar") u.avatarUrl = null;
      if (params.slot === "banner") u.bannerUrl = null;
      return json({ url: null });
    },
  },
  {
    method: "GET",
    path: "/api/v1/onboarding/options",
    handle: ({ world }) =>
      json({
        genres: genres.map((g) => g.name),
        languages: Object.values(languageNames),
        artists: artists.map((a) => onboardingArtist(world, a)),
        minGenres: 1,
        minLanguages: 1,
        minArtists: 1,
        maxPerKind: 12,
      }),
  },
  {
    method: "GET",
    path: "/api/v1/onboarding/artists",
    handle: ({ world, query }) => {
      const q = (query.get("q") ?? query.get("query") ?? "").trim();
      const found = artists.filter((a) => a.name.toLowerCase().includes(q.toLowerCase()));
      return json({ query: q, artists: found.map((a) => onboardingArtist(world, a)) });
    },
  },
  {
    method: "POST",
    path: "/api/v1/onboarding/taste",
    handle: ({ world, userId, body }) => {
      const taste = parseBody(C.SaveTasteBody, body);
      const u = world.user(userId);
      u.taste = taste;
      u.onboardedAtMs ??= world.now();
      return json({ onboardedAt: iso(u.onboardedAtMs) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/account/personalization",
    handle: ({ world, userId }) => {
      const { audioEffects, appearance } = world.user(userId).personalization;
      return json({ audioEffects, appearance });
    },
  },
  {
    method: "PUT",
    path: "/api/v1/account/personalization",
    handle: ({ world, userId, body }) => {
      const patch = parseBody(C.PersonalizationPatch, body);
      const p = world.user(userId).personalization;
      Object.assign(p, patch, { updatedAt: world.now() });
      return json({ updatedAt: p.updatedAt });
    },
  },
];
