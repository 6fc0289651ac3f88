import type { TrackView } from "@/api";
import type { LibraryResponse } from "@/api/contracts";

// Fixture artwork drawn inline, so the gallery needs no network.
function cover(from: string, to: string, mark: string): string {
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300">` +
    `<defs><linearGradient id="a" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${from}"/><stop offset="1" stop-color="${to}"/></linearGradient></defs>` +
    `<rect width="300" height="300" fill="url(#a)"/>` +
    `<circle cx="210" cy="90" r="70" fill="#ffffff" fill-opacity="0.18"/>` +
    `<text x="28" y="262" font-family="sans-serif" font-size="64" font-weight="700" fill="#ffffff" fill-opacity="0.85">${mark}</text>` +
    `</svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export const covers = [
  cover("#ff5f6d", "#5b2a86", "Aa"),
  cover("#1fa2ff", "#12d8fa", "Bb"),
  cover("#f7971e", "#ffd200", "Cc"),
  cover("#11998e", "#38ef7d", "Dd"),
  cover("#8e2de2", "#4a00e0", "Ee"),
  cover("#2c3e50", "#4ca1af", "Ff"),
];

export const greyCover = cover("#777777", "#555555", "Gg");

function track(n: number, title: string, artists: string[], album: string | null): TrackView {
  return {
    id: `tarvello:track:t${n}`,
    title,
    artists: artists.map((name, i) => ({ id: `tarvello:artist:a${n}${i}`, name })),
    albumId: album ? `tarvello:album:${album}` : null,
    albumTitle: album,
    artworkUrl: covers[n % covers.length] ?? null,
    durationMs: 180_000 + n * 7000,
    isExplicit: n % 3 === 0,
  };
}

export const fixtureTracks: TrackView[] = [
  track(0, "Northern Lights", ["Aurora Vale"], "AC/DC Live"),
  track(1, "Glass Harbour", ["Mira Stone", "The Tide"], "Harbour"),
  track(2, "A very long song title that keeps going past the card", ["Lennox"], null),
  track(3, "Quiet Hours", [], "Nocturnes"),
];

export const fixturePlaylists = [
  { id: "p1", name: "Morning Run" },
  { id: "p2", name: "Deep Focus" },
];

/** The library the gallery's cards and menus see: two playlists and one saved album. */
export const fixtureLibrary: LibraryResponse = {
  playlists: fixturePlaylists.map((p) => ({
    ...p,
    description: null,
    artworkUrl: null,
    trackCount: 3,
    isCollaborative: false,
    isOwned: true,
    isPinned: false,
    excludeFromTaste: false,
    visibility: "private" as const,
  })),
  folders: [],
  albums: [{ id: "tarvello:album:saved", title: "Saved Album", artworkUrl: covers[3] ?? null, savedAt: "2026-01-01T00:00:00Z" }],
  artists: [],
  likedTracksCount: 0,
  sidebarOrder: null,
};
