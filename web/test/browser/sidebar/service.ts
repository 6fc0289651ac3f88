// The sidebar lab's service: the library and an "ok" for every change, each request recorded.

export interface LabRequest {
  method: string;
  path: string;
  body: unknown;
}

declare global {
  interface Window {
    __sidebarLab?: { requests: LabRequest[] };
  }
}

const playlist = (id: string, name: string) => ({
  id,
  name,
  description: null,
  artworkUrl: null,
  trackCount: 3,
  isCollaborative: false,
  isOwned: true,
  isPinned: false,
  excludeFromTaste: false,
  visibility: "public",
});

// "?playlists=N" adds N playlists named "Playlist 1" to "Playlist N", after the others.
const extra = Math.max(0, Math.floor(Number(new URLSearchParams(location.search).get("playlists")) || 0));
const many = Array.from({ length: extra }, (_, i) => playlist(`px${i + 1}`, `Playlist ${i + 1}`));

const library = {
  playlists: [playlist("pa", "Alpha"), playlist("pb", "Bravo"), playlist("pc", "Charlie"), ...many],
  folders: [{ id: "f1", name: "Road folder", isPinned: false, playlistIds: [] }],
  albums: [],
  artists: [],
  likedTracksCount: 2,
  sidebarOrder: ["f1", "pa", "pb", "pc", ...many.map((entry) => entry.id)],
};

const requests: LabRequest[] = [];
window.__sidebarLab = { requests };
const json = (value: unknown) => new Response(JSON.stringify(value), { status: 200, headers: { "content-type": "application/json" } });
window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
  const url = new URL(typeof input === "string" ? input : input instanceof URL ? input.href : input.url);
  const method = init?.method ?? (input instanceof Request ? input.method : "GET");
  const body = typeof init?.body === "string" ? JSON.parse(init.body) : null;
  requests.push({ method, path: url.pathname, body });
  if (method === "GET" && url.pathname.endsWith("/api/v1/library")) return json(library);
  return json({ ok: true });
};

