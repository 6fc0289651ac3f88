import { Music, Play, Radio } from "lucide-react";
import { ownArtistKeyPrefix, ownTrackKey, resolveArtworkUrl } from "@/api";
import type { FriendListening } from "@/api/contracts";
import { AppLink, cn } from "@/design";
import { isJamControlDenied, usePlayerStore, type Track } from "@/features/player";
import { friendPositionMs, friendStatusLine } from "../format";

export const jamControlledTitle = "The Jam host controls playback";

/** The friend's track as the player takes it. */
export function friendTrack(friend: FriendListening): Track | null {
  const { track } = friend;
  if (!track) return null;
  return {
    id: ownTrackKey(track.providerTrackId),
    title: track.title,
    artists: track.artistNames.map((name) => ({ id: ownArtistKeyPrefix + name, name })),
    albumId: null,
    albumTitle: null,
    artworkUrl: track.artworkUrl,
    durationMs: track.durationMs,
    isExplicit: false,
  };
}

export function FriendCard({ friend, serviceNowMs }: { friend: FriendListening; serviceNowMs: number }) {
  const nowPlayingId = usePlayerStore((s) => s.nowPlaying?.id ?? null);
  const controlDenied = usePlayerStore(isJamControlDenied);
  const live = friend.status !== "recent";
  const playing = friend.status === "playing";
  const position = friendPositionMs(friend, serviceNowMs);
  const track = friendTrack(friend);
  const duration = friend.track?.durationMs ?? 0;
  const profilePath = `/user/${encodeURIComponent(friend.handle)}`;
  const initial = (friend.displayName.trim()[0] ?? "?").toUpperCase();
  const isHere = track !== null && nowPlayingId !== null && track.id === nowPlayingId;

  const listen = () => {
    if (!track) return;
    usePlayerStore.getState().playTrack(track, {
      context: { type: "queue", id: `friend:${friend.userId}`, label: `${friend.displayName}'s listening` },
      contextTracks: [track],
      startPositionMs: live ? Math.max(0, Math.round(position)) : 0,
    });
  };

  return (
    <article className="flex flex-col gap-3 rounded-2xl border border-white/8 bg-white/4 p-4" aria-label={friend.displayName}>
      <header className="flex items-center gap-3">
        <AppLink href={profilePath} aria-label={`${friend.displayName}'s profile`} className="relative shrink-0 rounded-full focus-visible:outline-2 focus-visible:outline-brand">
          {friend.avatarUrl ? (
            <img src={resolveArtworkUrl(friend.avatarUrl, 128)} alt="" className="h-12 w-12 rounded-full object-cover" />
          ) : (
            <span aria-hidden="true" className="flex h-12 w-12 items-center justify-center rounded-full bg-white/10 text-feature font-bold text-textBright">
              {initial}
            </span>
          )}
          {playing && <span aria-hidden="true" className="absolute bottom-0 right-0 h-3 w-3 rounded-full border-2 border-base bg-brand motion-safe:animate-pulse" />}
        </AppLink>
        <div className="min-w-0 flex-1">
          <AppLink href={profilePath} className="block truncate font-bold text-textBright hover:underline focus-visible:outline-2 focus-visible:outline-brand">
            {friend.displayName}
          </AppLink>
          <p className="truncate text-caption text-textMuted">
            {friendStatusLine(friend, serviceNowMs)}
            {friend.jam && <span className="ml-2 rounded-full bg-brand/20 px-2 text-brand"> Jam</span>}
          </p>
        </div>
      </header>
      {track === null ? (
        <p className="text-caption text-textMuted">In a Jam right now.</p>
      ) : (
        <div className="flex items-center gap-3">
          {track.artworkUrl ? (
            <img src={resolveArtworkUrl(track.artworkUrl, 160)} alt="" className="h-14 w-14 shrink-0 rounded-md object-cover" />
          ) : (
            <span aria-hidden="true" className="flex h-14 w-14 shrink-0 items-center justify-center rounded-md bg-white/8 text-textMuted">
              <Music className="h-6 w-6" />
            </span>
          )}
          <div className="min-w-0 flex-1">
            <p className={cn("truncate font-semibold", isHere ? "text-brand" : "text-textBright")}>{track.title}</p>
            <p className="truncate text-caption text-textMuted">{friend.track?.artistNames.join(", ")}</p>
            {live && duration > 0 && (
              <div
                role="progressbar"
                aria-label={`${friend.displayName}'s position`}
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={Math.round(Math.min(100, (position / duration) * 100))}
                className="mt-2 h-1 overflow-hidden rounded-full bg-white/10"
              >
                <div className="h-full bg-brand" style={{ width: `${Math.min(100, (position / duration) * 100)}%` }} />
              </div>
            )}
          </div>
        </div>
      )}
      <footer className="flex flex-wrap items-center gap-3">
        {track !== null && (
          <button
            type="button"
            onClick={listen}
            disabled={controlDenied}
            title={controlDenied ? jamControlledTitle : undefined}
            className="inline-flex items-center gap-2 rounded-full bg-brand px-4 py-1.5 text-caption font-bold text-black disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
          >
            <Play className="h-4 w-4" aria-hidden="true" />
            {live ? "Listen along" : "Play"}
          </button>
        )}
        {friend.jam && (
          <AppLink
            href={`/jam/${encodeURIComponent(friend.jam.joinCode)}`}
            className="inline-flex items-center gap-1 text-caption font-semibold text-brand hover:underline focus-visible:outline-2 focus-visible:outline-brand"
          >
            <Radio className="h-4 w-4" aria-hidden="true" /> Join {friend.jam.name || "Jam"}
            {friend.jam.participantCount > 1 && ` · ${friend.jam.participantCount}`}
          </AppLink>
        )}
      </footer>
    </article>
  );
}
