import type { ReactNode } from "react";
import { cn } from "./cn";
import type { SkeletonKind } from "./routeTable";
import {
  CardGridSkeleton,
  HeroHeaderSkeleton,
  MediaPageSkeleton,
  PageHeaderSkeleton,
  SectionSkeleton,
  ShelfSkeleton,
  Skeleton,
  StatCardsSkeleton,
  TrackListSkeleton,
  TrackRowSkeleton,
} from "./skeleton";

// Loading placeholders of whole screens, one per kind of screen in the route table's
// skeleton list; each mirrors the finished screen's layout.

export type PageSkeletonKind = SkeletonKind;

function Page({ children, kind, className }: { children: ReactNode; kind: PageSkeletonKind; className?: string }) {
  return (
    <div role="status" aria-busy="true" aria-label="Loading" data-skeleton={kind} className={cn("content-section flex flex-col gap-8 pt-8", className)}>
      {children}
    </div>
  );
}

function HomeSkeleton() {
  return (
    <Page kind="home">
      <div className="flex flex-col gap-2">
        <Skeleton className="h-4 w-32" />
        <Skeleton className="h-9 w-72" />
      </div>
      <div className="flex items-center gap-5 rounded-[22px] bg-inset p-5">
        <Skeleton className="h-[108px] w-[108px] shrink-0 rounded-[14px] sm:h-[132px] sm:w-[132px]" />
        <div className="flex flex-1 flex-col gap-3">
          <Skeleton className="h-3 w-24" />
          <Skeleton className="h-7 w-1/2" />
          <Skeleton className="h-4 w-1/3" />
        </div>
        <Skeleton className="h-12 w-12 shrink-0 rounded-full" />
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {Array.from({ length: 6 }, (_, i) => (
          <div key={i} className="flex items-center gap-3 rounded-[10px] bg-white/4 pr-3">
            <Skeleton className="h-14 w-14 shrink-0 rounded-l-[10px] rounded-r-none" />
            <Skeleton className="h-4 w-1/2" />
          </div>
        ))}
      </div>
      <ShelfSkeleton />
      <ShelfSkeleton />
      <ShelfSkeleton />
    </Page>
  );
}

function ListPage({ kind, rows, header = true }: { kind: PageSkeletonKind; rows: number; header?: boolean }) {
  return (
    <Page kind={kind}>
      {header && <PageHeaderSkeleton />}
      <TrackListSkeleton count={rows} />
    </Page>
  );
}

function CapsuleListSkeleton({ kind }: { kind: PageSkeletonKind }) {
  return (
    <Page kind={kind}>
      <div className="flex flex-col gap-2">
        <Skeleton className="h-4 w-28" />
        <Skeleton className="h-9 w-64" />
      </div>
      <div className="flex flex-col gap-2">
        {Array.from({ length: 15 }, (_, i) => (
          <div key={i} className="flex items-center gap-4 py-1">
            <Skeleton className="h-6 w-6 shrink-0" />
            <Skeleton className="h-14 w-14 shrink-0 rounded-[8px]" />
            <div className="flex flex-1 flex-col gap-2">
              <Skeleton className="h-4 w-1/3" />
              <Skeleton className="h-3 w-1/5" />
            </div>
          </div>
        ))}
      </div>
    </Page>
  );
}

function CapsuleSkeleton() {
  return (
    <Page kind="capsule">
      <Skeleton className="min-h-[200px] w-full rounded-[22px]" />
      <div className="grid grid-cols-2 gap-4">
        <Skeleton className="aspect-square w-full rounded-[22px]" />
        <Skeleton className="aspect-square w-full rounded-[22px]" />
      </div>
      <Skeleton className="h-[400px] w-full rounded-[22px]" />
    </Page>
  );
}

function PillsSkeleton() {
  return (
    <Page kind="onboarding" className="items-center">
      <PageHeaderSkeleton />
      <div className="flex max-w-2xl flex-wrap justify-center gap-3">
        {Array.from({ length: 16 }, (_, i) => (
          <Skeleton key={i} className={cn("h-10 rounded-full", i % 3 === 0 ? "w-28" : i % 3 === 1 ? "w-20" : "w-24")} />
        ))}
      </div>
    </Page>
  );
}

function JamSkeleton() {
  return (
    <Page kind="jam">
      <PageHeaderSkeleton />
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {[0, 1].map((i) => (
          <div key={i} className="flex flex-col gap-4 rounded-[22px] bg-white/4 p-6">
            <Skeleton className="h-6 w-40" />
            <Skeleton className="h-4 w-2/3" />
            <Skeleton className="h-11 w-32 rounded-full" />
          </div>
        ))}
      </div>
    </Page>
  );
}

function BlendSkeleton() {
  return (
    <Page kind="blend">
      <PageHeaderSkeleton withSubtitle={false} />
      <div className="flex flex-col items-center gap-4 rounded-[22px] bg-white/4 p-8">
        <Skeleton className="h-16 w-16 rounded-full" />
        <Skeleton className="h-5 w-48" />
        <Skeleton className="h-4 w-64" />
        <Skeleton className="h-11 w-36 rounded-full" />
      </div>
      <Skeleton className="h-[218px] w-full rounded-[22px]" />
    </Page>
  );
}

function InsightSkeleton({ kind }: { kind: PageSkeletonKind }) {
  return (
    <Page kind={kind}>
      <PageHeaderSkeleton />
      <Skeleton className="h-[320px] w-full rounded-[22px]" />
      <StatCardsSkeleton />
      <div className="grid grid-cols-1 gap-6 md:grid-cols-2">
        {[0, 1].map((list) => (
          <SectionSkeleton key={list}>
            {Array.from({ length: 5 }, (_, i) => (
              <TrackRowSkeleton key={i} />
            ))}
          </SectionSkeleton>
        ))}
      </div>
    </Page>
  );
}

function AccountSkeleton() {
  return (
    <Page kind="account">
      <div className="flex items-center gap-5">
        <Skeleton className="h-24 w-24 shrink-0 rounded-full" />
        <PageHeaderSkeleton />
      </div>
      {Array.from({ length: 4 }, (_, i) => (
        <div key={i} className="flex flex-col gap-4 rounded-[22px] bg-white/4 p-6">
          <Skeleton className="h-5 w-40" />
          <Skeleton className="h-11 w-full bg-inset" />
          <Skeleton className="h-11 w-2/3 bg-inset" />
        </div>
      ))}
    </Page>
  );
}

function GridPage({ kind, shelves = 0 }: { kind: PageSkeletonKind; shelves?: number }) {
  return (
    <Page kind={kind}>
      <PageHeaderSkeleton />
      {Array.from({ length: shelves }, (_, i) => (
        <ShelfSkeleton key={i} />
      ))}
      <CardGridSkeleton count={10} />
    </Page>
  );
}

function ProfileSkeleton() {
  return (
    <Page kind="profile">
      <div className="flex items-end gap-6">
        <Skeleton className="h-40 w-40 shrink-0 rounded-full" />
        <PageHeaderSkeleton />
      </div>
      <ShelfSkeleton />
      <ShelfSkeleton />
    </Page>
  );
}

function StatsSkeleton() {
  return (
    <Page kind="stats">
      <PageHeaderSkeleton />
      <StatCardsSkeleton count={3} />
      <Skeleton className="h-[280px] w-full rounded-[22px]" />
      <TrackListSkeleton count={10} />
    </Page>
  );
}

/** The placeholder of one kind of screen. */
export function PageSkeleton({ kind }: { kind: PageSkeletonKind }) {
  switch (kind) {
    case "home":
      return <HomeSkeleton />;
    case "discover":
      return <GridPage kind="discover" shelves={1} />;
    case "search":
      return <GridPage kind="search" />;
    case "library":
      return <ListPage kind="library" rows={10} />;
    case "folder":
      return (
        <Page kind="folder">
          <HeroHeaderSkeleton />
          <CardGridSkeleton />
        </Page>
      );
    case "media-square":
    case "media-round":
      return (
        <div data-skeleton={kind}>
          <MediaPageSkeleton shape={kind === "media-round" ? "circle" : "square"} />
        </div>
      );
    case "track-list":
      return <ListPage kind="track-list" rows={10} />;
    case "genre":
      return <GridPage kind="genre" shelves={2} />;
    case "stats":
      return <StatsSkeleton />;
    case "capsule":
      return <CapsuleSkeleton />;
    case "capsule-time-listened":
    case "capsule-artists":
    case "capsule-tracks":
      return <CapsuleListSkeleton kind={kind} />;
    case "friends":
      return <ListPage kind="friends" rows={8} />;
    case "jam":
      return <JamSkeleton />;
    case "blend":
      return <BlendSkeleton />;
    case "import":
      return <ListPage kind="import" rows={8} />;
    case "onboarding":
      return <PillsSkeleton />;
    case "insight":
      return <InsightSkeleton kind="insight" />;
    case "radio":
      return <GridPage kind="radio" />;
    case "profile":
      return <ProfileSkeleton />;
    case "account":
      return <AccountSkeleton />;
    case "page":
      return <ListPage kind="page" rows={8} />;
  }
}

export const pageSkeletonKinds: readonly PageSkeletonKind[] = [
  "home",
  "discover",
  "search",
  "library",
  "folder",
  "media-square",
  "media-round",
  "track-list",
  "genre",
  "stats",
  "capsule",
  "capsule-time-listened",
  "capsule-artists",
  "capsule-tracks",
  "friends",
  "jam",
  "blend",
  "import",
  "onboarding",
  "insight",
  "radio",
  "profile",
  "account",
  "page",
];
