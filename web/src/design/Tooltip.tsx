import type { ReactNode } from "react";
import { cn } from "./cn";

export type TooltipSide = "top" | "bottom" | "left" | "right";

const placement: Record<TooltipSide, string> = {
  top: "bottom-full mb-2 left-1/2 -translate-x-1/2",
  bottom: "top-full mt-2 left-1/2 -translate-x-1/2",
  left: "right-full mr-2 top-1/2 -translate-y-1/2",
  right: "left-full ml-2 top-1/2 -translate-y-1/2",
};

/**
 * A label beside its trigger, shown while the trigger is hovered or holds keyboard focus,
 * so keyboard users read the same text as pointer users.
 */
export function Tooltip({
  children,
  content,
  className,
  side = "top",
}: {
  children: ReactNode;
  content: ReactNode;
  className?: string;
  side?: TooltipSide;
}) {
  return (
    <div className="group/tooltip relative flex items-center justify-center">
      {children}
      <div
        role="tooltip"
        className={cn(
          "liquid-chrome pointer-events-none absolute z-50 whitespace-nowrap rounded-[8px] px-2.5 py-1 text-[13px] font-medium text-textBase",
          "opacity-0 transition-opacity duration-200 group-hover/tooltip:opacity-100 group-has-[:focus-visible]/tooltip:opacity-100",
          placement[side],
          className,
        )}
      >
        {content}
      </div>
    </div>
  );
}
