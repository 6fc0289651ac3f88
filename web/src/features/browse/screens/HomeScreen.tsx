import { Sparkles } from "lucide-react";
import { useDiscoverQuery } from "../api/discover";
import { useHomeQuery } from "../api/home";
import { ErrorPanel, QueryView } from "@/design";
import { entityPath } from "@/features/songs";
import { CatalogShelf } from "../components/CatalogShelf";
import { EmptyState } from "../components/EmptyState";
import { EntityShelf, type ShelfEntity } from "../components/EntityShelf";
import { Greeting } from "../components/Greeting";
import { OfflineNotice } from "../components/OfflineNotice";
import { OffscreenSection } from "../components/OffscreenSection";
import { RecentlyPlayedSection } from "../components/RecentlyPlayedSection";
import { TrackShelf } from "../components/TrackShelf";
import { useOnline } from "../hooks/useOnline";
import type { CatalogArtist } from "@/api/contracts";

const artistEntity = (artist: CatalogArtist): ShelfEntity => ({
  id: artist.providerArtistId,
  title: artist.name,
  subtitle: "Artist",
  artworkUrl: artist.imageUrl,
  href: entityPath("artist", artist.providerArtistId),
});

export function HomeScreen() {
  const home = useHomeQuery();
  const discover = useDiscoverQuery();
  const online = useOnline();
  const topArtists = (discover.data?.topArtists ?? []).map(artistEntity);
  // Offline, a home never read before waits for the connection: it says so instead of a
  // skeleton that would never end.
  const unavailable = !online && home.data === undefined && !home.isLoading;

  return (
    <section aria-label="Home" className="flex flex-col gap-10 px-6 py-8">
      {!online && <OfflineNotice>You're offline. Home shows what it had; new shelves come back with the connection.</OfflineNotice>}
      {unavailable && <ErrorPanel message="Home is not available offline. It fills in once you're back online." />}
      <QueryView isLoading={home.isPending && !unavailable} error={unavailable ? null : home.error} hasData={home.data !== undefined} onRetry={() => void home.refetch()}>
        {home.data && (
          <>
            <Greeting />
            <RecentlyPlayedSection initialItems={home.data.recentlyPlayed} />
            {home.data.madeForYou.length > 0 && <EntityShelf title="Made for you" entities={home.data.madeForYou} />}
            {home.data.suggested.length > 0 && (
              <OffscreenSection>
                <TrackShelf title="Suggested for you" tracks={home.data.suggested} />
              </OffscreenSection>
            )}
            {home.data.shelves.map((shelf, index) => (
              <OffscreenSection key={`${index}:${shelf.title}`}>
                <CatalogShelf
                  eyebrow={shelf.eyebrow}
                  title={shelf.title}
                  items={shelf.items}
                  href={shelf.genreSlug ? entityPath("genre", shelf.genreSlug) : undefined}
                  emptyMessage={`${shelf.title} unavailable.`}
                />
              </OffscreenSection>
            ))}
            {topArtists.length > 0 && (
              <OffscreenSection>
                <EntityShelf title="Top Artists" entities={topArtists} shape="circle" />
              </OffscreenSection>
            )}
            {home.data.recentlyPlayed.length === 0 &&
              home.data.madeForYou.length === 0 &&
              home.data.suggested.length === 0 &&
              home.data.shelves.length === 0 &&
              topArtists.length === 0 && (
                <EmptyState
                  icon={Sparkles}
                  title="Your home fills up as you listen"
                  description="Search for a song or artist and play it. Recently played, Made for you and suggestions appear here once you do."
                />
              )}
          </>
        )}
      </QueryView>
    </section>
  );
}
