import type { MadeForYouItem } from "@/api/contracts";
import { MediaCard } from "@/design";
import { EntityCard } from "@/features/library";
import { Shelf } from "./Shelf";

export type ShelfEntity = Pick<MadeForYouItem, "id" | "title" | "subtitle" | "artworkUrl" | "href" | "first4Artworks">;

const entityKinds = ["album", "playlist", "artist"] as const;
type EntityKind = (typeof entityKinds)[number];

export function entityKindOf(href: string): EntityKind | null {
  return entityKinds.find((kind) => href.startsWith(`/${kind}/`)) ?? null;
}

interface EntityShelfProps {
  title: string;
  entities: ShelfEntity[];
  emptyMessage?: string;
  shape?: "square" | "circle";
}

/** A shelf of albums, playlists and artists; other entries are plain cards that only link. */
export function EntityShelf({ title, entities, emptyMessage, shape = "square" }: EntityShelfProps) {
  return (
    <Shelf title={title} emptyMessage={emptyMessage} isEmpty={entities.length === 0}>
      {entities.map((entity) => {
        const kind = entityKindOf(entity.href);
        return kind ? (
          <EntityCard
            key={entity.id}
            kind={kind}
            entityId={entity.id}
            href={entity.href}
            title={entity.title}
            subtitle={entity.subtitle}
            artworkUrl={entity.artworkUrl}
            first4Artworks={entity.first4Artworks}
            shape={kind === "artist" ? "circle" : shape}
          />
        ) : (
          <MediaCard
            key={entity.id}
            href={entity.href}
            title={entity.title}
            subtitle={entity.subtitle}
            artworkUrl={entity.artworkUrl}
            first4Artworks={entity.first4Artworks}
            shape={shape}
          />
        );
      })}
    </Shelf>
  );
}
