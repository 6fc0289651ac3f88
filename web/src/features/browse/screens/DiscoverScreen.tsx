import { useQuery } from "@tanstack/react-query";
import { Compass } from "lucide-react";
import { useDiscoverQuery } from "../api/discover";
import { homeQuery } from "../api/home";
import { EmptyState, QueryView } from "@/design";
import { CatalogShelf } from "../components/CatalogShelf";
import { OfflineNotice } from "../components/OfflineNotice";
import { RecentlyPlayedGrid } from "../components/RecentlyPlayedGrid";
import { useOnline } from "../hooks/useOnline";

export const discoverLines = {
  catalogue: "New releases, charts, and what everyone is playing right now.",
  suggestionsOnly: "Songs picked from what you play.",
} as const;

export function DiscoverScreen() {
  const online = useOnline();
  const discover = useDiscoverQuery();
  // The home read is shared with the home screen; Discover does not wait for it.
  const suggested = useQuery({ ...homeQuery, select: (home) => home.suggested }).data ?? [];
  const data = discover.data;
  const shelves = data
    ? [
        { title: "Trending now", items: data.trending },
        { title: "New releases", items: data.newReleases },
        { title: "Top charts", items: data.charts },
        { title: "Featured playlists", items: data.featuredPlaylists },
      ].filter((shelf) => shelf.items.length > 0)
    : [];

  return (
    <div className="flex flex-col gap-10 px-4 pb-12 md:px-8">
      {!online && <OfflineNotice>You're offline. Discover shows what it had; charts and new releases come back with the connection.</OfflineNotice>}
      <QueryView isLoading={discover.isLoading} error={discover.error} hasData={discover.data !== undefined} onRetry={() => void discover.refetch()}>
        <header className="flex flex-col gap-2 pt-6">
          <h1 className="text-4xl font-black tracking-tight text-textBright">Discover</h1>
          <p className="text-textMuted">{shelves.length > 0 ? discoverLines.catalogue : discoverLines.suggestionsOnly}</p>
        </header>
        {suggested.length > 0 && (
          <section aria-label="Suggested for you" className="flex flex-col gap-4">
            <RecentlyPlayedGrid items={suggested} contextLabel="Suggested for you" />
          </section>
        )}
        {shelves.map((shelf) => (
          <CatalogShelf key={shelf.title} title={shelf.title} items={shelf.items} />
        ))}
        {shelves.length === 0 && suggested.length === 0 && (
          <EmptyState
            icon={Compass}
            title="Nothing to discover yet"
            description="Play a few songs and Discover suggests more like them. Charts and new releases are not available right now."
          />
        )}
      </QueryView>
    </div>
  );
}
