import { useRef, type CSSProperties, type ReactNode } from "react";
import { cn } from "./cn";

/** A panel with a soft light that follows the pointer, shown while hovered or focused. */
export function SpotlightCard({
  children,
  className = "",
  spotlightColor = "rgba(255, 255, 255, 0.15)",
}: {
  children?: ReactNode;
  className?: string;
  spotlightColor?: string;
}) {
  const ref = useRef<HTMLDivElement>(null);
  return (
    <div
      ref={ref}
      onPointerMove={(event) => {
        const box = ref.current?.getBoundingClientRect();
        if (!box || !ref.current) return;
        ref.current.style.setProperty("--spot-x", `${event.clientX - box.left}px`);
        ref.current.style.setProperty("--spot-y", `${event.clientY - box.top}px`);
      }}
      style={{ "--spot-color": spotlightColor } as CSSProperties}
      className={cn("group/spot relative overflow-hidden rounded-[16px] border border-white/10 bg-white/5", className)}
    >
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -inset-px opacity-0 transition-opacity duration-300 group-hover/spot:opacity-100 group-focus-within/spot:opacity-100"
        style={{
          background:
            "radial-gradient(circle 400px at var(--spot-x, 50%) var(--spot-y, 50%), var(--spot-color), transparent 40%)",
        }}
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-px rounded-[15px] bg-[rgb(12_13_18/0.72)] in-data-[theme=light]:bg-[rgb(255_255_255/0.72)] shadow-[inset_0_1px_0_rgb(255_255_255/0.06)]"
      />
      <div className="relative h-full">{children}</div>
    </div>
  );
}
