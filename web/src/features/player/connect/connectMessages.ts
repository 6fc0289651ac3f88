// The shapes of the Connect messages the service sends; a message that does not match is ignored.
import { z } from "zod";
import type { ConnectCommand, ConnectDevice } from "./connectHolder";

const count = () => z.number().int().min(0);

export const ConnectTrackShape = z.object({
  id: z.string().min(1).max(200),
  title: z.string().max(300),
  artists: z.array(z.object({ id: z.string().max(300), name: z.string().max(200) })).max(10),
  artworkUrl: z.string().max(2048).nullable(),
  durationMs: count(),
  albumTitle: z.string().max(300).nullable().optional(),
});

export const ConnectPlaybackStateShape = z.object({
  track: ConnectTrackShape.nullable(),
  isPlaying: z.boolean(),
  positionMs: count(),
  durationMs: count(),
  volume: z.number().min(0).max(1),
  shuffle: z.enum(["off", "normal", "smart"]),
  repeat: z.enum(["off", "context", "track"]),
  queue: z.array(ConnectTrackShape).max(25),
  contextLabel: z.string().max(200).nullable(),
  reportedAtMs: z.number().int().positive(),
});

export const ConnectDeviceShape = z.object({
  id: z.string().uuid(),
  name: z.string(),
  type: z.enum(["web", "desktop", "mobile", "tablet", "speaker", "tv", "automobile", "unknown"]),
  platform: z.string().nullable(),
  isOnline: z.boolean(),
  isActive: z.boolean(),
  supportsVolume: z.boolean(),
  lastSeenAt: z.string(),
  state: ConnectPlaybackStateShape.nullable(),
});

export const ConnectCommandShape = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("play") }),
  z.object({ kind: z.literal("pause") }),
  z.object({ kind: z.literal("next") }),
  z.object({ kind: z.literal("previous") }),
  z.object({ kind: z.literal("toggle_shuffle") }),
  z.object({ kind: z.literal("cycle_repeat") }),
  z.object({ kind: z.literal("seek"), positionMs: count() }),
  z.object({ kind: z.literal("set_volume"), volume: z.number().min(0).max(1) }),
  z.object({
    kind: z.literal("take_over"),
    track: ConnectTrackShape,
    queue: z.array(ConnectTrackShape).max(25),
    positionMs: count(),
    play: z.boolean(),
    contextLabel: z.string().max(200).nullable(),
  }),
  z.object({ kind: z.literal("queue_add"), tracks: z.array(ConnectTrackShape).min(1).max(25) }),
]);

export const ConnectRegistered = z.object({ deviceId: z.string().uuid() });
export const ConnectDevicesMessage = z.object({ devices: z.array(ConnectDeviceShape) });
export const ConnectCommandMessage = z.object({ fromDeviceId: z.string().uuid().nullable(), command: ConnectCommandShape });

export const PlaylistChangedMessage = z.object({
  type: z.literal("PLAYLIST_CHANGED"),
  playlistId: z.string().uuid(),
  version: count(),
  actorId: z.string().uuid().nullable(),
  actorName: z.string().nullable(),
  operation: z.string(),
  trackTitle: z.string().nullable(),
});
export type PlaylistChangedMessage = z.infer<typeof PlaylistChangedMessage>;

export const FriendNowPlayingMessage = z.object({
  userId: z.string().uuid(),
  trackId: z.string().nullable(),
  positionMs: count(),
  isPlaying: z.boolean(),
});

// The shapes agree with the types the playback commands use.
type Agrees<A, B> = [A] extends [B] ? true : never;
export const shapesAgree: [Agrees<z.infer<typeof ConnectDeviceShape>, ConnectDevice>, Agrees<z.infer<typeof ConnectCommandShape>, ConnectCommand>] = [true, true];
