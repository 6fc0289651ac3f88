import { randomBytes } from "node:crypto";
import { EventEmitter } from "node:events";
import type { RadioTune } from "../../../web/src/api/contracts/index.ts";
import { fixedUuid, seededRandom } from "./world/random.ts";
import {
  albums,
  artists,
  testTones,
  tracks,
  userIds,
  users,
  type AlbumSeed,
  type ArtistSeed,
  type ToneSeed,
  type TrackSeed,
  type UserSeed,
} from "./world/seed.ts";

export { userIds };

const dayMs = 86_400_000;
const accessTokenMs = 3_600_000;
const refreshTokenMs = 30 * dayMs;

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
  accessTokenExpiresAtMs: number;
  refreshTokenExpiresAtMs: number;
}

export interface Play {
  id: string;
  userId: string;
  trackId: string;
  startedAtMs: number;
  msPlayed: number;
  skipped: boolean;
  contextType: string;
}

export interface PlaylistRow {
  playlistTrackId: string;
  trackId: string;
  addedAtMs: number;
  addedBy: string;
  /** What the client sent for a song outside the catalogue (such rows are unavailable). */
  input?: { title: string; artistNames: string; durationMs: number; artworkUrl: string | null };
}

export interface Snapshot {
  id: string;
  reason: "manual" | "auto" | "before_restore" | "before_fix";
  label: string | null;
  rows: PlaylistRow[];
  createdAtMs: number;
  createdBy: string;
}

export interface ActivityEntry {
  id: string;
  operation: string;
  actorId: string;
  trackId: string | null;
  detail: string | null;
  trackCountAfter: number;
  createdAtMs: number;
}

export interface Playlist {
  id: string;
  publicId: string;
  ownerId: string;
  name: string;
  description: string | null;
  visibility: "public" | "private" | "unlisted" | "followers";
  isCollaborative: boolean;
  isPinned: boolean;
  excludeFromTaste: boolean;
  version: number;
  rows: PlaylistRow[];
  savedBy: Set<string>;
  snapshots: Snapshot[];
  activity: ActivityEntry[];
  createdAtMs: number;
  updatedAtMs: number;
  artworkUrl: string | null;
  blendId: string | null;
}

export interface Folder {
  id: string;
  name: string;
  isPinned: boolean;
  playlistIds: string[];
}

export interface RadioStation {
  id: string;
  seedType: "track" | "artist" | "album" | "playlist";
  seedId: string;
  tune: RadioTune;
  lastPlayedAtMs: number | null;
}

export interface Presence {
  trackId: string | null;
  positionMs: number;
  durationMs: number;
  isPlaying: boolean;
  reportedAtMs: number;
}

export interface ImportJob {
  id: string;
  spotifyPlaylistId: string;
  spotifyPlaylistName: string;
  targetPlaylistId: string | null;
  totalTracks: number;
  createdAtMs: number;
}

/** What one user changes: library, settings, social graph and linked accounts. */
export interface UserState {
  seed: UserSeed;
  password: string;
  displayName: string;
  handle: string;
  bio: string | null;
  avatarUrl: string | null;
  bannerUrl: string | null;
  onboardedAtMs: number | null;
  deleted: boolean;
  likes: Map<string, number>;
  savedAlbums: Map<string, number>;
  followedArtists: Map<string, { isPinned: boolean; sinceMs: number }>;
  folders: Folder[];
  sidebarOrder: string[] | null;
  preferences: Record<string, unknown>;
  recommendationPrefs: Record<string, unknown> & { updatedAt: string | null };
  listeningPrivacy: { listeningActivity: string; recentlyPlayed: string };
  notifications: Map<string, boolean>;
  personalization: { audioEffects: unknown; appearance: unknown; updatedAt: number };
  taste: { genres: string[]; languages: string[]; artists: { id?: string; name: string }[] };
  following: Set<string>;
  blocked: Set<string>;
  stations: RadioStation[];
  presence: Presence | null;
  discord: { connected: boolean; enabled: boolean; username: string | null };
  spotify: { connected: boolean; label: string | null; kind: "account" | "profile" | null };
  imports: ImportJob[];
  pendingConnect: Map<string, string>;
  /** Remote-control devices the service remembers for the user. */
  devices: Set<string>;
}

/** A device of the user's as the realtime link knows it (registered, or remembered from before). */
export interface ConnectDeviceRecord {
  id: string;
  userId: string;
  installationId: string | null;
  name: string;
  type: string;
  platform: string | null;
  supportsVolume: boolean;
  lastSeenAtMs: number;
  /** The last playback state the device reported, as it sent it. */
  state: Record<string, unknown> | null;
}

/** What the HTTP side tells the realtime side ("playlist", "presence", "jam"). */
export interface WorldEvents {
  playlist: [{ playlist: Playlist; actorId: string; operation: string; trackId: string | null }];
  presence: [{ userId: string }];
  jam: [{ jam: Jam; change: "settings" | "ended" | "removed"; userId?: string }];
  devices: [{ userId: string }];
}

/** A session's position at service time `nowMs`, capped at its current track's length. */
export function jamPositionAt(world: World, jam: Jam, nowMs: number): number {
  const position = jam.isPlaying ? jam.positionMs + Math.max(0, nowMs - jam.anchorServerTimeMs) : jam.positionMs;
  const trackId = jam.queue[jam.queueIndex];
  const durationMs = trackId ? (world.track(trackId)?.durationMs ?? 0) : 0;
  return Math.round(durationMs > 0 ? Math.min(position, durationMs) : position);
}

export interface JamMember {
  userId: string;
  role: "host" | "cohost" | "guest";
  playbackMode: "local" | "remote";
  joinedAtMs: number;
}

export interface Jam {
  sessionId: string;
  publicId: string;
  joinCode: string;
  name: string | null;
  hostUserId: string;
  status: "lobby" | "active" | "paused" | "ended" | "abandoned";
  guestsCanControlPlayback: boolean;
  guestsCanAddToQueue: boolean;
  members: JamMember[];
  queue: string[];
  queueIndex: number;
  isPlaying: boolean;
  positionMs: number;
  /** Service time at which `positionMs` held; while playing the position runs on from it. */
  anchorServerTimeMs: number;
  shuffle?: "off" | "normal" | "smart";
  repeatMode?: "off" | "context" | "track";
  sequence: number;
}

export interface Blend {
  publicId: string;
  inviteCode: string;
  creatorId: string;
  memberIds: string[];
  playlistId: string | null;
  status: "forming" | "active" | "archived";
  lastRefreshedAtMs: number | null;
}

export interface WorldOptions {
  /** The clock; the seeded history is laid out backwards from its day. */
  now?: () => number;
}

function defaultPreferences(): Record<string, unknown> {
  return {
    autoplay: true,
    crossfadeSeconds: 0,
    gaplessPlayback: true,
    volumeNormalization: false,
    defaultVolume: 80,
    autoResume: true,
    rememberQueue: true,
    theme: "dark",
    locale: "en",
    timeZone: "UTC",
    profileVisibility: "public",
    listeningActivityVisibility: "followers",
    recentlyPlayedVisibility: "followers",
    topArtistsVisibility: "public",
    allowJamInvites: true,
    allowBlendInvites: true,
    analyticsOptIn: false,
  };
}

const notificationKinds = ["playlist_collaboration_invite", "jam_invite", "blend_ready", "sound_capsule_ready", "import_done"];

/** The service's state: seed data and everything the client changes. `reset` restores the seed. */
export class World {
  /** Origin of the service, set once it listens; URLs in answers start with it. */
  origin = "http://127.0.0.1";
  readonly now: () => number;

  users = new Map<string, UserState>();
  playlists = new Map<string, Playlist>();
  plays: Play[] = [];
  jams: Jam[] = [];
  blends: Blend[] = [];
  /** Every user's Connect devices by device id. */
  connectDevices = new Map<string, ConnectDeviceRecord>();
  /** HTTP changes that the realtime link passes on; listeners outlive `reset`. */
  readonly events = new EventEmitter<WorldEvents>();
  private tickets = new Map<string, { userId: string; expiresAtMs: number }>();
  /** Milliseconds at 00:00 UTC of the day the world was seeded. */
  today = 0;

  /** Months still being prepared that a test marked to become ready: the polls still answered "generating". */
  private monthsReadyAfter = new Map<string, number>();
  private accessTokens = new Map<string, { userId: string; expiresAtMs: number }>();
  private refreshTokens = new Map<string, { userId: string; expiresAtMs: number }>();
  private counter = 0;

  constructor(options: WorldOptions = {}) {
    this.now = options.now ?? Date.now;
    this.reset();
  }

  /** The month (a "YYYY-MM" key) answers ready after `polls` more reads of it; until then it is being prepared. */
  makeMonthReadyAfter(key: string, polls: number): void {
    this.monthsReadyAfter.set(key, polls);
  }

  /** One read of a month still in progress: true once a test made it ready and its polls ran out. */
  pollMonth(key: string): boolean {
    const left = this.monthsReadyAfter.get(key);
    if (left === undefined) return false;
    if (left > 0) this.monthsReadyAfter.set(key, left - 1);
    return left === 0;
  }

  /** Whether a month in progress is ready now, without counting a read. */
  isMonthReady(key: string): boolean {
    return this.monthsReadyAfter.get(key) === 0;
  }

  /** A fresh id for something the client creates; deterministic within a run. */
  nextId(kind: number): string {
    this.counter += 1;
    return fixedUuid(kind, 0x100000 + this.counter);
  }

  reset(): void {
    this.monthsReadyAfter.clear();
    this.accessTokens.clear();
    this.refreshTokens.clear();
    this.counter = 0;
    this.today = Math.floor(this.now() / dayMs) * dayMs;
    this.users = new Map(users.map((u) => [u.id, this.seedUser(u)]));
    this.playlists = new Map();
    this.jams = [];
    this.blends = [];
    this.tickets.clear();
    this.connectDevices = new Map();
    this.seedLibrary();
    this.seedDevices();
    this.plays = this.seedPlays();
  }

  // Sessions.

  /** A fresh access and refresh token for the user. */
  issueTokens(userId: string): TokenPair {
    const now = this.now();
    const accessToken = `at_${randomBytes(18).toString("base64url")}`;
    const refreshToken = `rt_${randomBytes(24).toString("base64url")}`;
    const pair = { accessToken, refreshToken, accessTokenExpiresAtMs: now + accessTokenMs, refreshTokenExpiresAtMs: now + refreshTokenMs };
    this.accessTokens.set(accessToken, { userId, expiresAtMs: pair.accessTokenExpiresAtMs });
    this.refreshTokens.set(refreshToken, { userId, expiresAtMs: pair.refreshTokenExpiresAtMs });
    return pair;
  }

  /** A realtime ticket: single use, for one minute, bound to the user. */
  issueTicket(userId: string): { ticket: string; expiresAtMs: number } {
    const ticket = `tk_${randomBytes(18).toString("base64url")}`;
    const expiresAtMs = this.now() + 60_000;
    this.tickets.set(ticket, { userId, expiresAtMs });
    return { ticket, expiresAtMs };
  }

  /** Spends a ticket: its user while it is live and unused, else null. */
  takeTicket(ticket: string): string | null {
    const entry = this.tickets.get(ticket);
    if (!entry) return null;
    this.tickets.delete(ticket);
    return entry.expiresAtMs > this.now() && !this.users.get(entry.userId)?.deleted ? entry.userId : null;
  }

  /** Forgets one of the user's devices; false when the user has no such device. */
  forgetDevice(userId: string, deviceId: string): boolean {
    const record = this.connectDevices.get(deviceId);
    const known = this.user(userId).devices.delete(deviceId);
    if (!known || record?.userId !== userId) return known;
    this.connectDevices.delete(deviceId);
    this.events.emit("devices", { userId });
    return true;
  }

  /** The user of a live access token, or null. */
  userForToken(token: string): string | null {
    const entry = this.accessTokens.get(token);
    if (!entry || entry.expiresAtMs <= this.now() || !this.users.get(entry.userId) || this.users.get(entry.userId)!.deleted) return null;
    return entry.userId;
  }

  /** Trades a refresh token for a new pair (the old refresh token is spent), or null. */
  refresh(refreshToken: string): TokenPair | null {
    const entry = this.refreshTokens.get(refreshToken);
    if (!entry) return null;
    this.refreshTokens.delete(refreshToken);
    if (entry.expiresAtMs <= this.now()) return null;
    return this.issueTokens(entry.userId);
  }

  /** Ends the given refresh token's session, or every session of the user. */
  revoke(userId: string, token?: { access?: string; refresh?: string }): void {
    if (token) {
      if (token.access) this.accessTokens.delete(token.access);
      if (token.refresh) this.refreshTokens.delete(token.refresh);
      return;
    }
    for (const map of [this.accessTokens, this.refreshTokens]) {
      for (const [t, entry] of map) if (entry.userId === userId) map.delete(t);
    }
  }

  /** Makes every access token invalid while refresh tokens keep working. */
  expireAccessTokens(): void {
    this.accessTokens.clear();
  }

  /** Live sessions of a user (one per refresh token). */
  sessionsOf(userId: string): { id: string; expiresAtMs: number }[] {
    return [...this.refreshTokens.entries()]
      .filter(([, e]) => e.userId === userId)
      .map(([token, e]) => ({ id: token.slice(3, 15), expiresAtMs: e.expiresAtMs }));
  }

  userByEmail(email: string): UserState | null {
    const wanted = email.trim().toLowerCase();
    for (const u of this.users.values()) if (!u.deleted && u.seed.email === wanted) return u;
    return null;
  }

  userByHandle(handle: string): UserState | null {
    const wanted = handle.trim().toLowerCase();
    for (const u of this.users.values()) if (!u.deleted && u.handle === wanted) return u;
    return null;
  }

  user(userId: string): UserState {
    const u = this.users.get(userId);
    if (!u) throw new Error(`unknown user ${userId}`);
    return u;
  }

  addUser(seed: UserSeed): UserState {
    const state = this.seedUser(seed);
    this.users.set(seed.id, state);
    return state;
  }

  // Catalogue look-ups (ids may come bare or as "provider:kind:id" keys).

  track(id: string): TrackSeed | undefined {
    const bare = bareId(id);
    return tracks.find((t) => t.id === bare);
  }

  /** A song that can be played: one of the catalogue's, or a test tone outside it. */
  playable(id: string): ToneSeed | undefined {
    const bare = bareId(id);
    return this.track(bare) ?? testTones.find((t) => t.id === bare);
  }

  album(id: string): AlbumSeed | undefined {
    const bare = bareId(id);
    return albums.find((a) => a.id === bare);
  }

  artist(id: string): ArtistSeed | undefined {
    const bare = bareId(id);
    return artists.find((a) => a.id === bare || a.name.toLowerCase() === bare.toLowerCase());
  }

  playsOf(userId: string): Play[] {
    return this.plays.filter((p) => p.userId === userId);
  }

  // Seeding.

  private seedUser(seed: UserSeed): UserState {
    const onboardedAtMs = seed.onboarded ? this.today - 200 * dayMs : null;
    return {
      seed,
      password: seed.password,
      displayName: seed.displayName,
      handle: seed.handle,
      bio: seed.bio,
      avatarUrl: null,
      bannerUrl: null,
      onboardedAtMs,
      deleted: false,
      likes: new Map(),
      savedAlbums: new Map(),
      followedArtists: new Map(),
      folders: [],
      sidebarOrder: null,
      preferences: defaultPreferences(),
      recommendationPrefs: {
        discovery: "blend",
        artistVariety: "medium",
        repetition: "medium",
        languages: seed.onboarded ? ["en"] : [],
        genres: [],
        artists: [],
        blockedArtists: [],
        allowExplicit: true,
        updatedAt: null,
      },
      listeningPrivacy: { listeningActivity: "followers", recentlyPlayed: "followers" },
      notifications: new Map(notificationKinds.map((k) => [k, true])),
      personalization: { audioEffects: null, appearance: null, updatedAt: 0 },
      taste: seed.onboarded ? { genres: ["ambient", "synthwave"], languages: ["en"], artists: [{ id: "art-1", name: "Aurora Vale" }] } : { genres: [], languages: [], artists: [] },
      following: new Set(),
      blocked: new Set(),
      stations: [],
      presence: null,
      discord: { connected: false, enabled: false, username: null },
      spotify: { connected: false, label: null, kind: null },
      imports: [],
      pendingConnect: new Map(),
      devices: new Set([fixedUuid(0xd0, Number.parseInt(seed.id.slice(-6), 16))]),
    };
  }

  private seedPlaylist(n: number, ownerId: string, name: string, trackIds: string[], extra: Partial<Playlist> = {}): Playlist {
    const createdAtMs = this.today - (40 - n) * dayMs;
    const rows = trackIds.map((trackId, i) => ({
      playlistTrackId: fixedUuid(0x70, n * 100 + i),
      trackId,
      addedAtMs: createdAtMs + i * 3_600_000,
      addedBy: ownerId,
    }));
    const playlist: Playlist = {
      id: fixedUuid(0x10, n),
      publicId: `pl${n}`,
      ownerId,
      name,
      description: null,
      visibility: "public",
      isCollaborative: false,
      isPinned: false,
      excludeFromTaste: false,
      version: 1,
      rows,
      savedBy: new Set(),
      snapshots: [],
      activity: [
        { id: fixedUuid(0x71, n * 100), operation: "create", actorId: ownerId, trackId: null, detail: name, trackCountAfter: 0, createdAtMs },
        ...rows.map((r, i) => ({
          id: fixedUuid(0x71, n * 100 + i + 1),
          operation: "add_track",
          actorId: ownerId,
          trackId: r.trackId,
          detail: null,
          trackCountAfter: i + 1,
          createdAtMs: r.addedAtMs,
        })),
      ],
      createdAtMs,
      updatedAtMs: rows.at(-1)?.addedAtMs ?? createdAtMs,
      artworkUrl: null,
      blendId: null,
      ...extra,
    };
    this.playlists.set(playlist.id, playlist);
    return playlist;
  }

  private seedLibrary(): void {
    const listener = this.user(userIds.listener);
    const ada = this.user(userIds.ada);
    const ben = this.user(userIds.ben);
    const ids = (...n: number[]) => n.map((i) => `trk-${String(i).padStart(2, "0")}`);

    const focus = this.seedPlaylist(1, listener.seed.id, "Morning Focus", ids(1, 2, 3, 14, 15, 27, 40, 1), {
      description: "Quiet tracks for the first hour.",
      visibility: "private",
      isPinned: true,
    });
    focus.snapshots.push({ id: fixedUuid(0x72, 1), reason: "manual", label: "First version", rows: focus.rows.slice(0, 5), createdAtMs: focus.createdAtMs + dayMs, createdBy: listener.seed.id });
    this.seedPlaylist(2, listener.seed.id, "Night Drive", ids(6, 7, 8, 9, 19, 20, 41, 42, 43, 36), { description: null });
    const sunday = this.seedPlaylist(3, ada.seed.id, "Sunday Jazz", ids(14, 15, 16, 17, 1, 4));
    sunday.savedBy.add(listener.seed.id);
    this.seedPlaylist(4, ben.seed.id, "Ben's Gym Mix", ids(19, 20, 21, 22, 45, 46), { visibility: "followers" });
    const blendPlaylist = this.seedPlaylist(5, listener.seed.id, "Test Listener + Ada Friend", ids(1, 14, 6, 15, 27, 16), {
      description: "A mix of both your tastes.",
      isCollaborative: true,
    });
    blendPlaylist.rows.forEach((r, i) => (r.addedBy = i % 2 === 0 ? listener.seed.id : ada.seed.id));
    this.blends.push({
      publicId: "blend-ada-listener",
      inviteCode: "BlendInviteAdaListener01",
      creatorId: listener.seed.id,
      memberIds: [listener.seed.id, ada.seed.id],
      playlistId: blendPlaylist.id,
      status: "active",
      lastRefreshedAtMs: this.today - dayMs,
    });
    blendPlaylist.blendId = "blend-ada-listener";

    listener.folders.push({ id: fixedUuid(0x20, 1), name: "Moods", isPinned: false, playlistIds: [focus.id] });
    ids(1, 3, 6, 14, 19, 23, 27, 31).forEach((id, i) => listener.likes.set(id, this.today - (30 - i) * dayMs));
    ["alb-01", "alb-02", "alb-06"].forEach((id, i) => listener.savedAlbums.set(id, this.today - (20 - i) * dayMs));
    ["art-1", "art-2", "art-4"].forEach((id, i) => listener.followedArtists.set(id, { isPinned: i === 0, sinceMs: this.today - (60 - i) * dayMs }));
    ids(14, 15, 16).forEach((id) => ada.likes.set(id, this.today - 10 * dayMs));

    listener.following = new Set([ada.seed.id, ben.seed.id]);
    ada.following = new Set([listener.seed.id]);
    ben.following = new Set([listener.seed.id, ada.seed.id]);
    this.jams.push({
      sessionId: fixedUuid(0x80, 1),
      publicId: "jam-ada",
      joinCode: "ADA123",
      name: "Sunday session",
      hostUserId: ada.seed.id,
      status: "active",
      guestsCanControlPlayback: true,
      guestsCanAddToQueue: true,
      members: [
        { userId: ada.seed.id, role: "host", playbackMode: "local", joinedAtMs: this.today },
        { userId: ben.seed.id, role: "guest", playbackMode: "local", joinedAtMs: this.today },
      ],
      queue: ids(14, 15, 16, 17),
      queueIndex: 1,
      isPlaying: true,
      positionMs: 2000,
      anchorServerTimeMs: this.now(),
      sequence: 7,
    });
    ada.presence = { trackId: "trk-15", positionMs: 2000, durationMs: this.track("trk-15")!.durationMs, isPlaying: true, reportedAtMs: this.now() };
    ben.presence = { trackId: "trk-20", positionMs: 5000, durationMs: this.track("trk-20")!.durationMs, isPlaying: false, reportedAtMs: this.now() - 600_000 };
  }

  /** Each user's remembered device is a speaker, last seen 90 minutes before the world started. */
  private seedDevices(): void {
    for (const user of this.users.values()) {
      for (const id of user.devices) {
        this.connectDevices.set(id, {
          id,
          userId: user.seed.id,
          installationId: null,
          name: "Living room speaker",
          type: "speaker",
          platform: null,
          supportsVolume: true,
          lastSeenAtMs: this.now() - 90 * 60_000,
          state: null,
        });
      }
    }
  }

  /** Listening history: about four months for the onboarded listener, some weeks for the friends. */
  private seedPlays(): Play[] {
    const random = seededRandom(0x7a11e110);
    const plays: Play[] = [];
    const histories: [string, number, number[]][] = [
      [userIds.listener, 120, [1, 2, 3, 6, 7, 14, 19, 27, 41, 45]],
      [userIds.ada, 30, [14, 15, 16, 17, 4, 5]],
      [userIds.ben, 20, [19, 20, 21, 22, 45, 46]],
    ];
    for (const [userId, days, favourites] of histories) {
      for (let d = days; d >= 1; d--) {
        const count = Math.floor(random() * 6);
        for (let i = 0; i < count; i++) {
          const favourite = random() < 0.6;
          const index = favourite ? favourites[Math.floor(random() * favourites.length)] - 1 : Math.floor(random() * tracks.length);
          const track = tracks[index];
          const skipped = random() < 0.15;
          const startedAtMs = this.today - d * dayMs + (7 + Math.floor(random() * 16)) * 3_600_000 + i * 60_000;
          plays.push({
            id: fixedUuid(0x30, plays.length + 1),
            userId,
            trackId: track.id,
            startedAtMs,
            msPlayed: skipped ? Math.min(2000, track.durationMs) : track.durationMs,
            skipped,
            contextType: ["album", "playlist", "search", "radio"][Math.floor(random() * 4)],
          });
        }
      }
    }
    return plays.sort((a, b) => a.startedAtMs - b.startedAtMs);
  }
}

/** The text after the last ":" of an id (the whole id when there is none), trimmed. */
export function bareId(id: string): string {
  const trimmed = id.trim();
  return trimmed.slice(trimmed.lastIndexOf(":") + 1);
}

export function createWorld(options: WorldOptions = {}): World {
  return new World(options);
}
