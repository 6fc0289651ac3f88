// Helpers of the now-playing views' tests: the providers around a component, artist fixtures
// and a service that knows artists and similar songs.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { queryClient } from "@/api";
import type { ArtistDetail } from "@/api/contracts";
import { clearDedupedReads } from "@/api/dedupedRead";
import { RouteTableProvider, routeTableOf } from "@/design";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { jsonResponse } from "@/testing/fetch";
import { installFakeService, type FakeService, type ServiceRoutes } from "@/testing/service";
import { nowPlayingRoutes } from "@/features/nowplaying";
import { AudioEngineContext, type AudioEngineHandle } from "@/features/player/AudioProvider";

// The transport controls start the audio through the engine; these tests only look at the store.
const engine: AudioEngineHandle = {
  getEngine: () => ({}) as ReturnType<AudioEngineHandle["getEngine"]>,
  requestPlay: async () => undefined,
  ensureContext: async () => undefined,
};

const routeTable = routeTableOf([...browseRoutes, ...libraryRoutes, ...nowPlayingRoutes]);

let location = "/";
const slot: { current: ReactNode; refresh: () => void } = { current: null, refresh: () => undefined };

function Slot() {
  const [, setCount] = useState(0);
  slot.refresh = () => setCount((count) => count + 1);
  return <>{slot.current}</>;
}
function LocationProbe() {
  location = useLocation().pathname;
  return null;
}

/** Renders `ui` with the router, the route table and the query client; `path()` reads the location. */
export function renderInShell(ui: ReactNode) {
  clearDedupedReads();
  location = "/";
  // One router for the whole test, so that a rerender keeps its location.
  const router = (
    <MemoryRouter>
      <RouteTableProvider value={routeTable}>
        <AudioEngineContext.Provider value={engine}>
          <Slot />
        </AudioEngineContext.Provider>
        <LocationProbe />
      </RouteTableProvider>
    </MemoryRouter>
  );
  slot.current = ui;
  const view = render(<QueryClientProvider client={queryClient}>{router}</QueryClientProvider>);
  return {
    ...view,
    path: () => location,
    rerender(next: ReactNode) {
      act(() => {
        slot.current = next;
        slot.refresh();
      });
    },
  };
}

export function artistDetail(id: string, change: Partial<ArtistDetail> = {}): ArtistDetail {
  return {
    id,
    name: `Artist ${id}`,
    imageUrl: `https://img.example/${id}-150x150.jpg`,
    bio: null,
    monthlyListeners: 0,
    isVerified: false,
    topTracks: [],
    albums: [],
    similarArtists: [],
    ...change,
  };
}

export interface MusicService {
  /** Artist details by id; an id left out answers 404. A function answers later, when it resolves. */
  artists?: Record<string, ArtistDetail | (() => Promise<ArtistDetail>)>;
  /** Similar songs by seed track id. */
  similar?: Record<string, { id: string; title: string }[]>;
  /** Lyrics by track id; a track left out has none (404). */
  lyrics?: Record<string, { synced: boolean; lines: { timeMs: number | null; text: string }[] }>;
  extra?: ServiceRoutes;
}

const notFound = () => jsonResponse({ error: { code: "not_found", message: "Not found." } }, 404);

export function serveMusic({ artists = {}, similar = {}, lyrics = {}, extra = {} }: MusicService = {}): FakeService {
  return installFakeService((request) => {
    const key = `${request.method} ${request.path}`;
    const own = extra[key];
    if (own) return Promise.resolve(own(request)).then((answer) => (answer instanceof Response ? answer : jsonResponse(answer)));
    const artist = /^\/api\/v1\/artists\/([^/]+)$/.exec(request.path);
    if (request.method === "GET" && artist) {
      const found = artists[decodeURIComponent(artist[1]!)];
      if (!found) return notFound();
      return typeof found === "function" ? found().then(jsonResponse) : jsonResponse(found);
    }
    const lyricsOf = /^\/api\/v1\/tracks\/([^/]+)\/lyrics\/lines$/.exec(request.path);
    if (request.method === "GET" && lyricsOf) {
      const found = lyrics[decodeURIComponent(lyricsOf[1]!)];
      return found ? jsonResponse(found) : notFound();
    }
    if (request.method === "POST" && request.path === "/api/v1/library/likes/batch") {
      const { trackIds } = JSON.parse(request.body ?? "{}") as { trackIds: string[] };
      return jsonResponse({ liked: Object.fromEntries(trackIds.map((id) => [id, false])) });
    }
    if (request.method === "GET" && request.path === "/api/v1/recommendations") {
      const seed = new URLSearchParams(request.search).get("seeds") ?? "";
      const tracks = (similar[seed] ?? []).map(({ id, title }) => ({
        id,
        title,
        artists: [{ id: `a-${id}`, name: `By ${id}` }],
        albumId: null,
        albumTitle: null,
        artworkUrl: null,
        durationMs: 1000,
        isExplicit: false,
      }));
      return jsonResponse({ seeds: [seed], limit: 10, tracks });
    }
    return undefined;
  });
}
