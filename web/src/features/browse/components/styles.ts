// Class names the browsing blocks share.
export const focusRing = "outline-none focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-offset-2 focus-visible:ring-offset-base";
export const cardWidth = "w-[140px] shrink-0 snap-start sm:w-[160px] md:w-[180px]";
