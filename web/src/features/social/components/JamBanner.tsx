import { AppLink } from "@/design";

export interface JamBannerProps {
  title: string;
  hostName: string;
  hostAvatarUrl: string | null;
}

/** The strip above the player while a shared session runs; it leads to the session's screen. */
export function JamBanner({ title, hostName }: JamBannerProps) {
  return (
    <AppLink href="/jam" className="focus-ring mx-2 flex h-9 shrink-0 items-center justify-center gap-2 rounded-[10px] bg-brand/15 text-sm font-semibold text-textBase">
      <span className="truncate">{title}</span>
      <span className="text-textMuted">· {hostName}</span>
    </AppLink>
  );
}
