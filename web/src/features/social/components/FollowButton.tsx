import { useRef, useState } from "react";
import { cn } from "@/design";
import { followFailureMessage } from "../actions";
import { useToggleFollow } from "../api/follow";

/**
 * Follow or unfollow a profile: the change shows at once and is undone when the service refuses.
 * The service toggles, so the button takes no second press until the first is answered; it says
 * so by being disabled meanwhile rather than by ignoring a press it still looks ready for.
 */
export function FollowButton({ userId, displayName, initiallyFollowing }: { userId: string; displayName: string; initiallyFollowing: boolean }) {
  const [following, setFollowing] = useState(initiallyFollowing);
  const [hovered, setHovered] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const pending = useRef(false);
  const toggleFollow = useToggleFollow();

  const press = async () => {
    if (pending.current) return;
    pending.current = true;
    setBusy(true);
    const was = following;
    setFollowing(!was);
    setError(null);
    const result = await toggleFollow.mutateAsync({ targetUserId: userId }).catch(() => ({ ok: false, reason: "internal_error" }) as const);
    pending.current = false;
    setBusy(false);
    if (!result.ok) {
      setFollowing(was);
      setError(followFailureMessage(result.reason));
      return;
    }
    setFollowing(result.isFollowing);
  };

  const label = !following ? "Follow" : hovered ? "Unfollow" : "Following";
  return (
    <div className="flex flex-col items-start gap-2">
      <button
        type="button"
        aria-label={`${following ? "Unfollow" : "Follow"} ${displayName}`}
        disabled={busy}
        aria-busy={busy || undefined}
        onClick={() => void press()}
        onPointerEnter={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        onFocus={() => setHovered(true)}
        onBlur={() => setHovered(false)}
        className={cn(
          "min-w-28 rounded-full px-5 py-2 text-caption font-bold transition-colors disabled:cursor-wait focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand",
          following ? "border border-white/30 text-textBright hover:border-white" : "bg-brand text-black hover:bg-brandBright",
        )}
      >
        {label}
      </button>
      {error && (
        <p role="alert" className="text-caption text-negative">
          {error}
        </p>
      )}
    </div>
  );
}
