import { Music } from "lucide-react";
import { AppLink } from "@/design";

export interface JamBannerProps {
  title: string;
  hostName: string;
  hostAvatarUrl: string | null;
}

/** The strip above the player bar while the user is in a jam; it leads to the jam's screen. */
export function JamBanner({ title, hostName, hostAvatarUrl }: JamBannerProps) {
  return (
    <AppLink
      href="/jam"
      aria-label={title}
      className="mx-2 flex h-9 shrink-0 items-center justify-center gap-2 rounded-[10px] bg-brand/15 px-3 text-caption font-semibold text-textBase hover:bg-brand/25 focus-visible:outline-2 focus-visible:outline-brand"
    >
      {hostAvatarUrl ? (
        <img src={hostAvatarUrl} alt={hostName} className="h-6 w-6 rounded-full object-cover" />
      ) : (
        <span data-testid="jam-banner-placeholder" aria-hidden="true" className="flex h-6 w-6 items-center justify-center rounded-full bg-brand/30 text-brand">
          <Music className="h-3.5 w-3.5" />
        </span>
      )}
      <span className="truncate">{title}</span>
    </AppLink>
  );
}

/** The banner's texts for the active jam, or null outside a jam. */
export function jamBannerFor(
  summary: { name: string | null; hostUserId: string; members: readonly { userId: string; displayName: string; avatarUrl: string | null }[] } | null | undefined,
): JamBannerProps | null {
  if (!summary) return null;
  const host = summary.members.find((member) => member.userId === summary.hostUserId);
  return {
    title: summary.name || (host ? `${host.displayName}'s Jam` : "Jam"),
    hostName: host?.displayName || "Host",
    hostAvatarUrl: host?.avatarUrl ?? null,
  };
}
