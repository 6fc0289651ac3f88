import type { ReactNode } from "react";
import { resolveArtworkUrl } from "@/api";
import { AppLink, ErrorPanel, QueryView } from "@/design";
import { OfflineNotice } from "../components/OfflineNotice";
import { EntityCard, type EntityCardKind } from "@/features/library";
import { Shelf } from "../components/Shelf";
import { focusRing } from "../components/styles";
import { useOnline } from "../hooks/useOnline";
import { bareId, segmentPath } from "@/features/songs";

export const notAvailableOfflineMessage = "Not available offline. This page opens once you're back online.";

/**
 * An entity page: the offline note, then its query's skeleton, error panel or content. Offline,
 * a page never loaded before says that it is not available offline (its query waits for the
 * connection, so it would otherwise show nothing under the note).
 */
export function EntityPage({
  query,
  children,
}: {
  query: { isLoading: boolean; error: unknown; refetch: () => unknown; data?: unknown };
  children: () => ReactNode;
}) {
  const online = useOnline();
  const unavailable = !online && query.data === undefined && !query.isLoading;
  return (
    <div className="flex flex-col gap-10 px-4 pb-12 md:px-8">
      {!online && <OfflineNotice>You're offline. This page shows what it had; the rest comes back with the connection.</OfflineNotice>}
      {unavailable ? (
        <ErrorPanel message={notAvailableOfflineMessage} />
      ) : (
        <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
          {children()}
        </QueryView>
      )}
    </div>
  );
}

/** The first artist beside the meta line: image and name, linking to the artist. */
export function OwnerLink({ artist }: { artist: { id: string; name: string; imageUrl: string | null } | undefined }) {
  if (!artist) return null;
  return (
    <AppLink href={segmentPath("artist", bareId(artist.id))} className={`flex items-center gap-2 rounded font-bold hover:underline ${focusRing}`}>
      {/* Twice its 24 px, and never the 64 px address the artist page reads for its colour: a CORS
          read and this plain one must not share an answer that a service may vary by origin. */}
      {artist.imageUrl && <img src={resolveArtworkUrl(artist.imageUrl, 48)} alt="" className="size-6 rounded-full object-cover" />}
      {artist.name}
    </AppLink>
  );
}

export interface CardEntry {
  id: string;
  href: string;
  title: string;
  subtitle: string;
  artworkUrl: string | null;
  /** Up to four covers drawn as a mosaic where there is no artwork of its own. */
  first4Artworks?: readonly string[] | null;
}

/** A titled row of album, artist or playlist cards; nothing when the list is empty. */
export function CardSection({ title, kind, entries, shape = "square" }: { title: string; kind: EntityCardKind; entries: CardEntry[]; shape?: "square" | "circle" }) {
  if (entries.length === 0) return null;
  return (
    <Shelf title={title}>
      {entries.map((entry) => (
        <EntityCard
          key={entry.id}
          kind={kind}
          entityId={entry.id}
          href={entry.href}
          title={entry.title}
          subtitle={entry.subtitle}
          artworkUrl={entry.artworkUrl}
          first4Artworks={entry.first4Artworks}
          shape={shape}
        />
      ))}
    </Shelf>
  );
}

export function PageSection({ title, children, aside }: { title: string; children: ReactNode; aside?: ReactNode }) {
  return (
    <section className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-4">
        <h2 className="text-2xl font-bold text-textBright">{title}</h2>
        {aside}
      </div>
      {children}
    </section>
  );
}

/** The card of an artist on an entity page, linking to the artist's bare id. */
export function artistEntry(artist: { id: string; name: string; imageUrl: string | null }): CardEntry {
  return { id: artist.id, href: segmentPath("artist", bareId(artist.id)), title: artist.name, subtitle: "Artist", artworkUrl: artist.imageUrl };
}

/** The card of an album on an entity page, linking to the album's bare id. */
export function albumEntry(album: { id: string; title: string; artworkUrl: string | null }, subtitle: string): CardEntry {
  return { id: album.id, href: segmentPath("album", bareId(album.id)), title: album.title, subtitle, artworkUrl: album.artworkUrl };
}
