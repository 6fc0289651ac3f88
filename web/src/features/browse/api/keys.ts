import { artistReadsKey } from "@/features/library";

// The query keys of browsing: every read of this feature sits under browseKeys.all, so a
// write can mark exactly the reads whose data it changes.
export const browseKeys = {
  all: ["browse"] as const,
  home: () => [...browseKeys.all, "home"] as const,
  discover: () => [...browseKeys.all, "discover"] as const,
  genres: () => [...browseKeys.all, "genres"] as const,
  genre: (slug: string) => [...browseKeys.all, "genre", slug] as const,
  album: (id: string) => [...browseKeys.all, "album", id] as const,
  /** Shared with the library, whose follow marks it. */
  artist: (id: string) => artistReadsKey(id),
  /** Whether the user follows the artist; the name helps the service match a catalog artist. */
  artistFollow: (id: string, name: string | null) => [...browseKeys.artist(id), "follow", name] as const,
  track: (id: string) => [...browseKeys.all, "track", id] as const,
  trackLyrics: (id: string) => [...browseKeys.track(id), "lyrics"] as const,
  trackRecommendations: (id: string) => [...browseKeys.track(id), "recommendations"] as const,
  radioStations: () => [...browseKeys.all, "radio", "stations"] as const,
};
