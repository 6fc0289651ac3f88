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
      className="focus-ring sr-only rounded-full bg-textBright px-4 py-2 text-sm font-semibold text-base focus:not-sr-only focus:fixed focus:top-2 focus:left-2 focus:z-[1000]"
    >
      Skip to content
    </a>
  );
}
