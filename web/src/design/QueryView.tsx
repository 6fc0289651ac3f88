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

interface QueryViewProps {
  isLoading: boolean;
  error: unknown;
  onRetry?: () => void;
  children: ReactNode;
}

/** A screen's query result: the route's skeleton while loading, the error panel on failure, else the content. */
export function QueryView({ isLoading, error, onRetry, children }: QueryViewProps) {
  if (isLoading) return <RouteSkeleton />;
  if (error !== null && error !== undefined) {
    return <ErrorPanel message={error instanceof Error ? error.message : genericErrorMessage} onRetry={onRetry} offerHome={isNotFound(error)} />;
  }
  return <>{children}</>;
}
