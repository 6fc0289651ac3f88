import type { MadeForYouItem } from "@/api/contracts";
import { usePlayTrackById } from "../hooks/usePlayTrackById";
import { useCanControlPlayback } from "../playback";
import { BrowseCard } from "./BrowseCard";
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
  const { play, isLoading, errorMessage } = usePlayTrackById();
  const canControl = useCanControlPlayback();
  return (
    <Shelf
      title={title}
      emptyMessage={emptyMessage}
      isEmpty={entities.length === 0}
      status={errorMessage && <p role="status" className="text-sm text-red-400">{errorMessage}</p>}
    >
      {entities.map((entity) => {
        const kind = entityKindOf(entity.href);
        const playable = canControl && (kind === "album" || kind === "playlist");
        return (
          <BrowseCard
            key={entity.id}
            href={entity.href}
            title={entity.title}
            subtitle={entity.subtitle}
            artworkUrl={entity.artworkUrl ?? entity.first4Artworks?.[0] ?? null}
            shape={kind === "artist" ? "circle" : shape}
            icon={kind ?? "note"}
            playBusy={isLoading}
            onPlay={playable ? () => void play(entity.id, undefined, kind) : undefined}
          />
        );
      })}
    </Shelf>
  );
}
