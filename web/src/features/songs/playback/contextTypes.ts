import type { PlaybackContextType } from "@/api/contracts";

/**
 * The playback context each kind of entity plays under, whether started from its play button or
 * from a row of its song list. A single song's page plays its album's context.
 */
export const entityContextTypes = {
  album: "album",
  artist: "artist",
  playlist: "playlist",
  track: "album",
  blend: "blend",
  genre: "radio",
  liked: "liked_songs",
} as const satisfies Record<string, PlaybackContextType>;
