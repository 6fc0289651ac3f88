import { bareTrackId, type TrackView } from "@/api";
import { player, useCanControlPlayback, useNowPlaying } from "../playback";
import { BrowseCard } from "./BrowseCard";
import { Shelf } from "./Shelf";

export function TrackShelf({ title, tracks, emptyMessage }: { title: string; tracks: TrackView[]; emptyMessage?: string }) {
  const canControl = useCanControlPlayback();
  const { currentId } = useNowPlaying();
  return (
    <Shelf title={title} emptyMessage={emptyMessage} isEmpty={tracks.length === 0}>
      {tracks.map((track) => (
        <BrowseCard
          key={track.id}
          href={`/track/${encodeURIComponent(bareTrackId(track.id))}`}
          title={track.title}
          subtitle={track.artists.map((artist) => artist.name).join(", ")}
          artworkUrl={track.artworkUrl}
          isActive={currentId === bareTrackId(track.id)}
          onPlay={canControl ? () => player.playTrack(track, { contextTracks: tracks, context: { type: "queue", id: null, label: title } }) : undefined}
        />
      ))}
    </Shelf>
  );
}
