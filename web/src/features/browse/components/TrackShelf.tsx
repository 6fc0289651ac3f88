import type { TrackView } from "@/api";
import { Shelf } from "./Shelf";
import { TrackCard } from "./TrackCard";

/** A shelf of songs; each plays with the whole shelf as its queue. */
export function TrackShelf({ title, tracks, emptyMessage }: { title: string; tracks: TrackView[]; emptyMessage?: string }) {
  return (
    <Shelf title={title} emptyMessage={emptyMessage} isEmpty={tracks.length === 0}>
      {tracks.map((track) => (
        <TrackCard key={track.id} track={track} contextTracks={tracks} contextLabel={title} />
      ))}
    </Shelf>
  );
}
