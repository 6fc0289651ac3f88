import { CircleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { AppLink } from "./AppLink";
import { RouteSkeleton } from "./RouteSkeleton";

export const genericErrorMessage = "Something went wrong.";

/** Whether a failure says that what the screen shows does not exist (a wrong or stale address). */
export function isNotFound(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false;
  const { httpStatus, code } = error as { httpStatus?: unknown; code?: unknown };
  return httpStatus === 404 || code === "not_found";
}

export function ErrorPanel({ message, onRetry, offerHome = false }: { message: string; onRetry?: () => void; offerHome?: boolean }) {
  return (
    <div className="flex min-h-[40vh] flex-col items-center justify-center gap-4 px-6 text-center">
      <div className="flex h-14 w-14 items-center justify-center rounded-full bg-white/8 text-textMuted">
        <CircleAlert size={26} aria-hidden="true" />
      </div>
      <p className="max-w-sm font-semibold text-textBright">{message}</p>
      {onRetry && (
        <button type="button" onClick={onRetry} className="focus-ring rounded-full bg-textBase px-5 py-2 text-sm font-semibold text-black">
          Try again
        </button>
      )}
      {/* Trying again will not bring back what is not there: the way out is home. */}
      {offerHome && (
        <AppLink href="/home" className="focus-ring rounded-full border border-white/25 px-5 py-2 text-sm font-semibold text-textBase hover:bg-white/8">
          Go to Home
        </AppLink>
      )}
    </div>
  );
}

export const refreshFailedMessage = "Couldn't refresh. Showing what was loaded before.";

/** Said above content kept on screen when reading it again failed. */
export function RefreshFailedNotice({ onRetry }: { onRetry?: () => void }) {
  return (
    <div role="status" className="mx-4 mt-4 flex items-center gap-3 rounded-lg border border-white/10 bg-white/6 px-4 py-2 text-sm text-textBase md:mx-8">
      <CircleAlert size={16} aria-hidden="true" className="shrink-0 text-warning" />
      <span className="min-w-0 flex-1">{refreshFailedMessage}</span>
      {onRetry && (
        <button type="button" onClick={onRetry} className="focus-ring shrink-0 rounded-full px-3 py-1 font-semibold text-textBright hover:bg-white/8">
          Try again
        </button>
      )}
    </div>
  );
}

interface QueryViewProps {
  isLoading: boolean;
  error: unknown;
  /** Something was read before: a failed refresh keeps it on screen and says so. */
  hasData?: boolean;
  onRetry?: () => void;
  children: ReactNode;
}

/**
 * A screen's query result: the route's skeleton while loading, the error panel on failure, else
 * the content. A failed refresh of content already shown keeps it, unless the failure says it is
 * gone.
 */
export function QueryView({ isLoading, error, hasData = false, onRetry, children }: QueryViewProps) {
  if (isLoading) return <RouteSkeleton />;
  if (error !== null && error !== undefined) {
    if (hasData && !isNotFound(error)) {
      return (
        <>
          <RefreshFailedNotice onRetry={onRetry} />
          {children}
        </>
      );
    }
    return <ErrorPanel message={error instanceof Error ? error.message : genericErrorMessage} onRetry={onRetry} offerHome={isNotFound(error)} />;
  }
  return <>{children}</>;
}
