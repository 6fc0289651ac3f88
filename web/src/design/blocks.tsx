import type { ComponentType, ReactNode, SVGProps } from "react";
import { cn } from "./cn";

type BlockIcon = ComponentType<SVGProps<SVGSVGElement> & { size?: number | string }>;

/** A centred panel that says why a list is empty. */
export function EmptyState({
  icon: Icon,
  title,
  description,
  compact = false,
}: {
  icon: BlockIcon;
  title: ReactNode;
  description?: ReactNode;
  compact?: boolean;
}) {
  return (
    <div
      className={cn(
        "mx-auto flex w-full max-w-xl flex-col items-center rounded-[22px] border border-white/8 bg-white/4 text-center",
        compact ? "gap-2 px-6 py-8" : "gap-3 px-8 py-14",
      )}
    >
      <div className={cn("flex items-center justify-center rounded-full bg-white/8 text-textMuted", compact ? "h-12 w-12" : "h-16 w-16")}>
        <Icon size={compact ? 22 : 28} aria-hidden="true" />
      </div>
      {/* A second-level heading: an empty state stands right under a screen's title or a section's, and never skips a level. */}
      <h2 className={cn("font-bold text-textBright", compact ? "text-body" : "text-feature")}>{title}</h2>
      {description ? <p className="max-w-sm text-caption text-textMuted">{description}</p> : null}
    </div>
  );
}

/** A titled block of a page. */
export function Section({ title, description, children }: { title: ReactNode; description?: ReactNode; children?: ReactNode }) {
  return (
    <section className="flex flex-col gap-4">
      <div className="flex flex-col gap-1">
        <h2 className="text-section font-bold text-textBright">{title}</h2>
        {description ? <p className="text-caption text-textMuted">{description}</p> : null}
      </div>
      {children}
    </section>
  );
}

/** Three bars that dance while music plays and stand still while it is paused. */
export function NowPlayingBars({
  playing,
  size = "sm",
  className,
}: {
  playing: boolean;
  size?: "sm" | "md";
  className?: string;
}) {
  return (
    <span
      role="img"
      aria-label={playing ? "Now playing" : "Paused"}
      className={cn("now-playing-bars", size === "md" && "is-md", playing && "is-playing", className)}
    >
      <span />
      <span />
      <span />
    </span>
  );
}
