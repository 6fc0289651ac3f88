import { matchPath, useLocation } from "react-router";

// Loading placeholders per kind of screen, searched in order; the first pattern that
// matches the whole path wins ("/playlist/:id" does not match "/playlist/x/dna").
export type SkeletonKind =
  | "home"
  | "discover"
  | "search"
  | "library"
  | "folder"
  | "media-square"
  | "media-round"
  | "track-list"
  | "genre"
  | "stats"
  | "capsule"
  | "capsule-time-listened"
  | "capsule-artists"
  | "capsule-tracks"
  | "friends"
  | "jam"
  | "blend"
  | "import"
  | "onboarding"
  | "insight"
  | "radio"
  | "profile"
  | "account"
  | "page";

export const routeSkeletons: ReadonlyArray<{ patterns: readonly string[]; kind: SkeletonKind }> = [
  { patterns: ["/home"], kind: "home" },
  { patterns: ["/discover"], kind: "discover" },
  { patterns: ["/search"], kind: "search" },
  { patterns: ["/library"], kind: "library" },
  { patterns: ["/folder/:id"], kind: "folder" },
  { patterns: ["/liked", "/playlist/:id", "/album/:id", "/track/:id"], kind: "media-square" },
  { patterns: ["/artist/:id"], kind: "media-round" },
  { patterns: ["/recents", "/queue", "/downloads"], kind: "track-list" },
  { patterns: ["/genre/:slug"], kind: "genre" },
  { patterns: ["/stats"], kind: "stats" },
  { patterns: ["/capsule"], kind: "capsule" },
  { patterns: ["/capsule/:periodKey/time-listened"], kind: "capsule-time-listened" },
  { patterns: ["/capsule/:periodKey/artists"], kind: "capsule-artists" },
  { patterns: ["/capsule/:periodKey/tracks"], kind: "capsule-tracks" },
  { patterns: ["/friends"], kind: "friends" },
  { patterns: ["/jam", "/jam/:joinCode"], kind: "jam" },
  { patterns: ["/blend", "/blend/:inviteCode"], kind: "blend" },
  { patterns: ["/import"], kind: "import" },
  { patterns: ["/onboarding"], kind: "onboarding" },
  { patterns: ["/playlist/:id/dna", "/dna", "/time-machine", "/archive"], kind: "insight" },
  { patterns: ["/radio"], kind: "radio" },
  { patterns: ["/user/:handle"], kind: "profile" },
  { patterns: ["/account"], kind: "account" },
];

export function skeletonKindFor(pathname: string): SkeletonKind {
  const entry = routeSkeletons.find(({ patterns }) => patterns.some((path) => matchPath({ path, end: true }, pathname)));
  return entry?.kind ?? "page";
}

// Until the design system's page skeletons exist every kind draws the same pulsing page;
// the kind is on the element so each can get its own layout without touching the table.
export function RouteSkeleton() {
  const kind = skeletonKindFor(useLocation().pathname);
  return (
    <div aria-busy="true" aria-label="Loading" data-skeleton={kind} className="flex flex-col gap-4 px-6 py-8">
      <div className="h-8 w-64 animate-pulse rounded bg-white/8" />
      {Array.from({ length: 8 }, (_, row) => (
        <div key={row} className="h-10 w-full animate-pulse rounded bg-white/8" />
      ))}
    </div>
  );
}
