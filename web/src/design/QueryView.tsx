import { CircleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { RouteSkeleton } from "./RouteSkeleton";

export const genericErrorMessage = "Something went wrong.";

export function ErrorPanel({ message, onRetry }: { message: string; onRetry?: () => void }) {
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
    return <ErrorPanel message={error instanceof Error ? error.message : genericErrorMessage} onRetry={onRetry} />;
  }
  return <>{children}</>;
}
