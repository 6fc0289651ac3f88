import type { MouseEvent } from "react";
import { focusMainContent, mainContentId } from "@/design";

/**
 * The first stop of the keyboard: hidden until focused, it moves the focus past the title bar and
 * the sidebar into the main area. The focus is moved by hand rather than by the anchor, so the
 * router's location keeps no fragment.
 */
export function SkipToContent() {
  const skip = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    focusMainContent();
  };
  return (
    <a
      href={`#${mainContentId}`}
      onClick={skip}
      // Above the window until focused; then over the title bar's corner.
      className="focus-ring fixed top-2 left-2 z-[1000] -translate-y-[calc(100%+1rem)] rounded-full bg-textBright px-4 py-2 text-sm font-semibold text-[rgb(var(--tar-base))] shadow-lg focus:translate-y-0"
    >
      Skip to content
    </a>
  );
}
