import { ownArtistKeyPrefix, ownTrackKey, type TrackView } from "@/api";
import type { CatalogItem } from "@/api/contracts";

/** The own-catalogue song view of a catalogue card or a suggestion, before the service has it as a track. */
export function catalogTrackView(item: CatalogItem): TrackView {
  return {
    id: ownTrackKey(item.providerTrackId),
    title: item.title,
    artists: item.artistNames.map((name) => ({ id: ownArtistKeyPrefix + name, name })),
    albumId: null,
    albumTitle: item.albumTitle,
    artworkUrl: item.artworkUrl,
    durationMs: item.durationMs ?? 0,
    isExplicit: false,
  };
}
