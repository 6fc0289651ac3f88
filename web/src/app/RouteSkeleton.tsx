import { matchPath, useLocation } from "react-router";
import { PageSkeleton, type PageSkeletonKind } from "@/design/PageSkeletons";

// Loading placeholders per kind of screen, searched in order; the first pattern that
// matches the whole path wins ("/playlist/:id" does not match "/playlist/x/dna").
export type SkeletonKind = PageSkeletonKind;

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

/** The loading placeholder of the screen at the current path. */
export function RouteSkeleton() {
  return <PageSkeleton kind={skeletonKindFor(useLocation().pathname)} />;
}
