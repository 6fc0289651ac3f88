import { ScreenPlaceholder } from "@/design";

export function AlbumScreen() {
  return <ScreenPlaceholder name="AlbumScreen" />;
}

export function ArtistScreen() {
  return <ScreenPlaceholder name="ArtistScreen" />;
}

export function TrackScreen() {
  return <ScreenPlaceholder name="TrackScreen" />;
}

export function GenreScreen() {
  return <ScreenPlaceholder name="GenreScreen" />;
}
