// The query keys of the library. libraryKeys.all itself holds the library lists (playlists,
// folders, albums, artists, the liked count); the other reads sit under it, so a change to
// one playlist marks only that playlist, and a change to the lists (exact) only the lists.
export const libraryKeys = {
  all: ["library"] as const,
  liked: () => [...libraryKeys.all, "liked"] as const,
  playlist: (id: string) => [...libraryKeys.all, "playlist", id] as const,
  /** Under the playlist, so that a change to its songs marks its health as well. */
  playlistHealth: (id: string) => [...libraryKeys.playlist(id), "health"] as const,
  playlistVersions: (id: string) => [...libraryKeys.playlist(id), "versions"] as const,
  recentsFirstPage: () => [...libraryKeys.all, "recents", "first-page"] as const,
  smartFolders: () => [...libraryKeys.all, "smart-folders"] as const,
};

/**
 * The reads about one catalogue artist (the artist's page, with its follower count and follow
 * state). Browsing keeps them under this key; a follow from anywhere marks it.
 */
export const artistReadsKey = (artistId: string) => ["browse", "artist", artistId] as const;
