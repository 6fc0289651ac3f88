import type { ReactNode } from "react";
import { cn } from "./cn";

// Loading placeholders: pulsing rounded blocks at 8 % white, laid out like what they stand for.

export function Skeleton({ className }: { className?: string }) {
  return <div aria-hidden="true" className={cn("animate-pulse rounded-md bg-white/8", className)} />;
}

export function TrackRowSkeleton() {
  return (
    <div className="flex items-center gap-3 px-2 py-2">
      <Skeleton className="h-10 w-10 shrink-0" />
      <div className="flex flex-1 flex-col gap-2">
        <Skeleton className="h-3.5 w-1/3" />
        <Skeleton className="h-3 w-1/5" />
      </div>
    </div>
  );
}

export function TrackListSkeleton({ count = 8 }: { count?: number }) {
  return (
    <div className="flex flex-col">
      {Array.from({ length: count }, (_, i) => (
        <TrackRowSkeleton key={i} />
      ))}
    </div>
  );
}

function CardSkeleton({ className }: { className?: string }) {
  return (
    <div className={cn("flex flex-col gap-3 rounded-[14px] p-[14px]", className)}>
      <Skeleton className="aspect-square w-full rounded-[10px]" />
      <Skeleton className="h-4 w-3/4" />
      <Skeleton className="h-3 w-1/2" />
    </div>
  );
}

export function CardGridSkeleton({ count = 6 }: { count?: number }) {
  return (
    <div className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-5">
      {Array.from({ length: count }, (_, i) => (
        <CardSkeleton key={i} />
      ))}
    </div>
  );
}

export function ShelfSkeleton({ count = 6 }: { count?: number }) {
  return (
    <div className="flex flex-col gap-4">
      <Skeleton className="h-6 w-48" />
      <div className="flex gap-4 overflow-hidden">
        {Array.from({ length: count }, (_, i) => (
          <CardSkeleton key={i} className="w-[160px] shrink-0 xl:w-[180px]" />
        ))}
      </div>
    </div>
  );
}

export function PageHeaderSkeleton({ withSubtitle = true }: { withSubtitle?: boolean }) {
  return (
    <div className="flex flex-col gap-3">
      <Skeleton className="h-8 w-64" />
      {withSubtitle && <Skeleton className="h-4 w-40" />}
    </div>
  );
}

export function SectionSkeleton({ children }: { children?: ReactNode }) {
  return (
    <div className="flex flex-col gap-4">
      <Skeleton className="h-6 w-40" />
      {children}
    </div>
  );
}

export function HeroHeaderSkeleton() {
  return (
    <div className="flex items-end gap-6">
      <Skeleton className="h-48 w-48 shrink-0 rounded-[10px]" />
      <div className="flex flex-1 flex-col gap-3">
        <Skeleton className="h-3 w-20" />
        <Skeleton className="h-10 w-2/3" />
        <Skeleton className="h-4 w-1/3" />
      </div>
    </div>
  );
}

export function StatCardsSkeleton({ count = 3 }: { count?: number }) {
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="flex flex-col gap-3 rounded-[14px] bg-white/4 p-5">
          <Skeleton className="h-3 w-24" />
          <Skeleton className="h-8 w-20" />
          <Skeleton className="h-3 w-32" />
        </div>
      ))}
    </div>
  );
}

export function MediaPageSkeleton({ shape = "square" }: { shape?: "square" | "circle" }) {
  return (
    <div role="status" aria-busy="true" aria-label="Loading" className="relative">
      <div aria-hidden="true" className="absolute inset-x-0 top-0 h-[420px] bg-gradient-to-b from-white/6 to-transparent" />
      <div className="content-section relative flex flex-col gap-6 pt-10">
        <div className="flex flex-col items-center gap-6 sm:flex-row sm:items-end">
          <Skeleton className={cn("h-48 w-48 shrink-0 lg:h-[232px] lg:w-[232px]", shape === "circle" ? "rounded-full" : "rounded-[10px]")} />
          <div className="flex w-full flex-1 flex-col gap-3">
            <Skeleton className="h-3 w-20" />
            <Skeleton className="h-12 w-2/3" />
            <Skeleton className="h-4 w-1/3" />
          </div>
        </div>
        <div className="flex items-center gap-4">
          <Skeleton className="h-14 w-14 rounded-full" />
          <Skeleton className="h-8 w-8 rounded-full" />
          <Skeleton className="h-8 w-8 rounded-full" />
        </div>
        <TrackListSkeleton count={10} />
      </div>
    </div>
  );
}
