import { ChevronLeft, ChevronRight } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { AppLink } from "@/design";
import { focusRing } from "./styles";

export const shelfEdgeSlackPx = 8;
export const shelfScrollShare = 0.8;

export interface ShelfProps {
  eyebrow?: string;
  title: string;
  href?: string;
  children: ReactNode;
  emptyMessage?: string;
  isEmpty?: boolean;
  /** Shown under the shelf, for example a failed play. */
  status?: ReactNode;
}

interface ScrollFlags {
  back: boolean;
  forward: boolean;
}

function scrollFlags(element: HTMLElement): ScrollFlags {
  return {
    back: element.scrollLeft > shelfEdgeSlackPx,
    forward: element.scrollLeft + element.clientWidth < element.scrollWidth - shelfEdgeSlackPx,
  };
}

/** The shelf's scroll buttons follow its scroll position, and its size while it is on screen. */
function useShelfScroll(isEmpty: boolean) {
  const scroller = useRef<HTMLDivElement>(null);
  const [flags, setFlags] = useState<ScrollFlags>({ back: false, forward: false });

  const update = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const next = scrollFlags(element);
    setFlags((previous) => (previous.back === next.back && previous.forward === next.forward ? previous : next));
  }, []);

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    update();
    element.addEventListener("scroll", update, { passive: true });
    let visible = false;
    const onResize = () => {
      if (visible) update();
    };
    const observer =
      typeof IntersectionObserver === "undefined"
        ? null
        : new IntersectionObserver((entries) => {
            visible = entries.some((entry) => entry.isIntersecting);
            if (visible) update();
          });
    observer?.observe(element);
    window.addEventListener("resize", onResize);
    return () => {
      element.removeEventListener("scroll", update);
      window.removeEventListener("resize", onResize);
      observer?.disconnect();
    };
  }, [update, isEmpty]);

  const scrollBy = (direction: 1 | -1) => {
    const element = scroller.current;
    element?.scrollBy({ left: direction * element.clientWidth * shelfScrollShare, behavior: "smooth" });
  };

  return { scroller, flags, scrollBy };
}

function ScrollButton({ label, enabled, onClick, children }: { label: string; enabled: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      disabled={!enabled}
      onClick={onClick}
      className={`grid size-8 place-items-center rounded-full bg-white/8 transition-opacity hover:bg-white/15 disabled:opacity-0 ${focusRing}`}
    >
      {children}
    </button>
  );
}

export function Shelf({ eyebrow, title, href, children, emptyMessage = "Nothing here yet.", isEmpty = false, status }: ShelfProps) {
  const { scroller, flags, scrollBy } = useShelfScroll(isEmpty);
  return (
    <section aria-label={title} className="flex flex-col gap-3">
      <div className="flex items-end justify-between gap-4">
        <div className="min-w-0">
          {eyebrow && <p className="text-xs font-semibold uppercase tracking-widest text-textMuted">{eyebrow}</p>}
          <h2 className="truncate text-xl font-bold tracking-tight">
            {href ? (
              <AppLink href={href} className={`rounded hover:underline ${focusRing}`}>
                {title}
              </AppLink>
            ) : (
              title
            )}
          </h2>
        </div>
        {!isEmpty && (
          <div className="hidden shrink-0 gap-2 md:flex">
            <ScrollButton label={`Scroll ${title} backwards`} enabled={flags.back} onClick={() => scrollBy(-1)}>
              <ChevronLeft aria-hidden className="size-4" />
            </ScrollButton>
            <ScrollButton label={`Scroll ${title} forwards`} enabled={flags.forward} onClick={() => scrollBy(1)}>
              <ChevronRight aria-hidden className="size-4" />
            </ScrollButton>
          </div>
        )}
      </div>
      {isEmpty ? (
        <p className="text-sm text-textMuted">{emptyMessage}</p>
      ) : (
        <div ref={scroller} className="-mx-2 flex snap-x snap-mandatory scroll-px-2 gap-6 overflow-x-auto overscroll-x-contain px-2 pb-2 [scrollbar-width:none]">
          {children}
        </div>
      )}
      {status}
    </section>
  );
}
