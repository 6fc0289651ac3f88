import { resolveArtworkUrl } from "@/api";
import { AppLink } from "@/design";

// Who a Blend belongs to, in its header: the people in it, each a link to their profile, and how
// well their tastes match.

export interface BlendParticipant {
  userId: string;
  displayName: string;
  handle: string;
  avatarUrl: string | null;
}

export function BlendOwnerSlot({ participants, tasteMatchPercent }: { participants: readonly BlendParticipant[]; tasteMatchPercent: number | null }) {
  return (
    <span className="flex min-w-0 flex-wrap items-center gap-2">
      <span className="rounded-full bg-white/10 px-2 py-0.5 text-xs font-bold">Blend</span>
      <span className="flex shrink-0 items-center">
        {participants.map((participant, index) => (
          <AppLink
            key={participant.userId}
            href={`/user/${encodeURIComponent(participant.handle)}`}
            aria-label={participant.displayName}
            title={participant.displayName}
            className={`focus-ring relative grid size-7 place-items-center overflow-hidden rounded-full bg-white/15 text-xs font-bold ring-2 ring-black/40 ${index > 0 ? "-ml-2" : ""}`}
          >
            {participant.avatarUrl ? (
              <img src={resolveArtworkUrl(participant.avatarUrl, 64)} alt="" className="size-full object-cover" />
            ) : (
              <span aria-hidden="true">{participant.displayName.charAt(0).toUpperCase()}</span>
            )}
          </AppLink>
        ))}
      </span>
      <span className="min-w-0 truncate font-semibold">{participants.map((participant) => participant.displayName).join(", ")}</span>
      {tasteMatchPercent !== null && <span className="font-semibold text-textBase">{tasteMatchPercent}% Taste Match</span>}
    </span>
  );
}
