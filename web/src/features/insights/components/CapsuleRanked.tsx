// The ranked lists of a capsule month, and the sub-screens' shared frame.
import type { ReactNode } from "react";
import { Navigate, useParams } from "react-router";
import { ChevronLeft, MoreHorizontal, Play } from "lucide-react";
import { resolveArtworkUrl } from "@/api";
import type { CapsuleArtist, CapsulePayload, CapsuleTrack } from "@/api/contracts";
import { useCapsuleQuery } from "../api/capsule";
import { AppLink, ContextMenu, QueryView, cn, countNoun, useAppNavigate, useContextMenu } from "@/design";
import { ArtistContextMenu } from "@/features/library";
import { getPlayer, segmentPath, trackMenuItems } from "@/features/songs";
import { capsulePath, monthTitle } from "../lib/monthKeys";
import { capsuleTrackView, readyPayload } from "./capsule";
import { focusRing } from "./ui";

const rankClass = (rank: number, top: string) => (rank <= 3 ? cn("text-feature font-extrabold", top) : "text-body font-bold text-textMuted");
const rowImage = (url: string | null) => (url ? resolveArtworkUrl(url.replace("50x50", "150x150")) : null);

export function CapsuleTrackRow({ track, rank, periodKey }: { track: CapsuleTrack; rank: number; periodKey: string }) {
  const menu = useContextMenu();
  const navigate = useAppNavigate();
  const view = capsuleTrackView(track);
  const play = () =>
    getPlayer().playTrack(view, {
      context: { type: "playlist", id: `capsule:ranked:${periodKey}:${track.providerTrackId}`, label: "Your Sound Capsule" },
      contextTracks: [view],
    });
  const image = rowImage(track.artworkUrl);
  return (
    <li className="group flex items-center gap-4 rounded-xl p-2 hover:bg-white/6">
      <span className={cn("w-8 text-center", rankClass(rank, "text-brand"))}>{rank}</span>
      <button type="button" onClick={play} aria-label={`Play ${track.title}`} className={cn("flex min-w-0 flex-1 items-center gap-3 text-left", focusRing)}>
        <span className="relative h-14 w-14 shrink-0 overflow-hidden rounded-lg bg-white/8">
          {image ? <img src={image} alt="" className="h-full w-full object-cover" /> : null}
          <span className="absolute inset-0 flex items-center justify-center bg-black/50 opacity-0 group-hover:opacity-100">
            <Play size={18} fill="currentColor" aria-hidden="true" />
          </span>
        </span>
        <span className="min-w-0">
          <span className="block truncate font-semibold text-textBright">{track.title}</span>
          <span className="block truncate text-caption text-textMuted">{track.artistNames.join(", ")}</span>
        </span>
      </button>
      <button
        type="button"
        aria-label={`More options for ${track.title}`}
        onClick={(event) => menu.open(event, trackMenuItems(view, { navigate: navigate.push }))}
        className={cn("rounded-full p-2 text-textMuted hover:text-textBright", focusRing)}
      >
        <MoreHorizontal size={18} aria-hidden="true" />
      </button>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </li>
  );
}

export function CapsuleArtistRow({ artist, rank }: { artist: CapsuleArtist; rank: number }) {
  const image = rowImage(artist.imageUrl);
  const minutes = Math.round(artist.msPlayed / 60_000);
  return (
    <li className="flex items-center gap-2 rounded-xl hover:bg-white/6">
      <AppLink href={segmentPath("artist", artist.name)} className={cn("flex min-w-0 flex-1 items-center gap-4 rounded-xl p-2", focusRing)}>
        <span className={cn("w-8 text-center", rankClass(rank, "text-[#2b7fff]"))}>{rank}</span>
        {image ? (
          <img src={image} alt="" className="h-14 w-14 rounded-full object-cover" />
        ) : (
          <span className="flex h-14 w-14 items-center justify-center rounded-full bg-white/10 text-feature font-bold">{(artist.name.charAt(0) || "?").toUpperCase()}</span>
        )}
        <span className="min-w-0">
          <span className="block truncate font-semibold text-textBright">{artist.name}</span>
          <span className="block text-caption text-textMuted">{artist.msPlayed === 0 ? "Artist" : `${countNoun(minutes, "minute")} listened`}</span>
        </span>
      </AppLink>
      <ArtistContextMenu artistId={artist.name} artistName={artist.name} imageUrl={artist.imageUrl} isPinned={false} trigger="click">
        <button
          type="button"
          aria-label={`More options for ${artist.name}`}
          aria-haspopup="menu"
          className={cn("mr-2 rounded-full p-2 text-textMuted hover:text-textBright", focusRing)}
        >
          <MoreHorizontal size={18} aria-hidden="true" />
        </button>
      </ArtistContextMenu>
    </li>
  );
}

/**
 * The frame of a capsule sub-screen: the month from the route, the back link, and the ready
 * payload. `pending` says what a month still being prepared shows; null sends the user back.
 */
export function CapsuleSubScreen({
  title,
  pending,
  children,
}: {
  title: string;
  pending: ((periodKey: string) => ReactNode) | null;
  children: (payload: CapsulePayload, periodKey: string) => ReactNode;
}) {
  const periodKey = useParams().periodKey ?? "";
  const capsule = useCapsuleQuery(periodKey);
  const payload = readyPayload(capsule.data);
  if (capsule.isSuccess && payload === null && pending === null) return <Navigate to="/capsule" replace />;
  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-6 px-6 py-8">
      <AppLink href={capsulePath(periodKey)} className={cn("flex items-center gap-1 text-caption font-semibold text-textMuted hover:text-textBright", focusRing)}>
        <ChevronLeft size={16} aria-hidden="true" />
        {title}
      </AppLink>
      <QueryView isLoading={capsule.isPending} error={capsule.error} hasData={capsule.data !== undefined} onRetry={() => void capsule.refetch()}>
        {payload ? (
          <>
            <p className="text-caption font-semibold uppercase tracking-wide text-textMuted">{monthTitle(periodKey)}</p>
            {children(payload, periodKey)}
          </>
        ) : (
          pending?.(periodKey)
        )}
      </QueryView>
    </div>
  );
}
