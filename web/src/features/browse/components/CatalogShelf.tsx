import type { CatalogItem } from "@/api/contracts";
import { ContextMenu, MediaCard, useAppNavigate, useContextMenu } from "@/design";
import { catalogItemPath, catalogMenuItems } from "../menus";
import { type CatalogEntityType, useCanControlPlayback, usePlayTrackById } from "@/features/songs";
import { Shelf } from "./Shelf";

interface CatalogCardProps {
  item: CatalogItem;
  shelfTitle: string;
  busy: boolean;
  onPlay?: (id: string, entityType: CatalogEntityType) => void;
}

export function CatalogCard({ item, shelfTitle, busy, onPlay }: CatalogCardProps) {
  const menu = useContextMenu();
  const navigate = useAppNavigate();
  return (
    <>
      <MediaCard
        href={catalogItemPath(item)}
        title={item.title}
        subtitle={item.artistNames.join(", ") || item.subtitle}
        artworkUrl={item.artworkUrl}
        playBusy={busy}
        onPlay={onPlay && (() => onPlay(item.providerTrackId, item.entityType))}
        onRequestMenu={(event) => menu.open(event, catalogMenuItems(item, { navigate: (path) => navigate.push(path) }))}
      />
      <span className="sr-only">{shelfTitle}</span>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </>
  );
}

interface CatalogShelfProps {
  eyebrow?: string;
  title: string;
  items: CatalogItem[];
  emptyMessage?: string;
  href?: string;
}

/** A shelf of catalogue songs, albums and playlists; one play at a time for the whole shelf. */
export function CatalogShelf({ eyebrow, title, items, emptyMessage, href }: CatalogShelfProps) {
  const { play, isLoading, errorMessage } = usePlayTrackById();
  const canControl = useCanControlPlayback();
  return (
    <Shelf
      eyebrow={eyebrow}
      title={title}
      href={href}
      emptyMessage={emptyMessage}
      isEmpty={items.length === 0}
      status={errorMessage && <p role="status" className="text-sm text-negative">{errorMessage}</p>}
    >
      {items.map((item) => (
        <CatalogCard
          key={`${item.entityType}:${item.providerTrackId}`}
          item={item}
          shelfTitle={title}
          busy={isLoading}
          onPlay={canControl ? (id, entityType) => void play(id, undefined, entityType) : undefined}
        />
      ))}
    </Shelf>
  );
}
