// How much of an answer the browsing screens draw: however many shelves and cards the service
// sends (3,000 shelves of 20 cards took minutes to show and gigabytes of memory), a screen
// draws a fixed number, and the texts of each as `clampText` bounds them.
import { clampNullableText, clampText } from "@/api";
import type { ArtistSummary, CatalogArtist, CatalogItem, Genre, HomeShelf } from "@/api/contracts";

/** The most cards of one shelf or section (a real one holds some ten to twenty). */
export const shelfCardsMax = 30;
/**
 * The most catalogue shelves of the home screen: each is drawn whole, so 30 shelves of 10 cards
 * already took seconds to show on a busy machine.
 */
export const homeShelvesMax = 20;
/** The most artist names of one card. */
const cardArtistsMax = 10;

export function boundedCatalogItem(item: CatalogItem): CatalogItem {
  return {
    ...item,
    title: clampText(item.title),
    subtitle: clampText(item.subtitle),
    artistNames: item.artistNames.slice(0, cardArtistsMax).map((name) => clampText(name)),
    albumTitle: clampNullableText(item.albumTitle),
  };
}

export const catalogCards = (items: readonly CatalogItem[]): CatalogItem[] => items.slice(0, shelfCardsMax).map(boundedCatalogItem);

export function boundedShelf(shelf: HomeShelf): HomeShelf {
  const bounded: HomeShelf = { ...shelf, title: clampText(shelf.title), items: catalogCards(shelf.items) };
  if (shelf.eyebrow !== undefined) bounded.eyebrow = clampText(shelf.eyebrow);
  return bounded;
}

/** A card of a title and a subtitle (made for you, a genre's playlists and albums); a mosaic has four pictures. */
export function boundedCard<T extends { title: string; subtitle: string; first4Artworks?: string[] | undefined }>(card: T): T {
  const bounded = { ...card, title: clampText(card.title), subtitle: clampText(card.subtitle) };
  if (card.first4Artworks !== undefined) bounded.first4Artworks = card.first4Artworks.slice(0, 4);
  return bounded;
}

export const boundedCards = <T extends { title: string; subtitle: string; first4Artworks?: string[] | undefined }>(cards: readonly T[]): T[] =>
  cards.slice(0, shelfCardsMax).map(boundedCard);

export const boundedCatalogArtist = (artist: CatalogArtist): CatalogArtist => ({ ...artist, name: clampText(artist.name), subtitle: clampText(artist.subtitle) });

export const boundedArtistSummary = (artist: ArtistSummary): ArtistSummary => ({ ...artist, name: clampText(artist.name) });

export const boundedGenre = (genre: Genre): Genre => ({ ...genre, name: clampText(genre.name) });
