import { useEffect, useId, useRef, useState } from "react";
import type { BlendInvite } from "@/api/contracts";
import { resolveArtworkUrl } from "@/api";
import { useAppNavigate } from "@/design";
import { useUIStore } from "@/features/notify";
import { playlistPath } from "@/features/songs";
import { useJoinBlend } from "../api/blendMembership";
import { blendInviteDescription, blendJoinMessage, blendMembersDescription } from "../blend/blendActions";
import { InviteOverlay } from "./InviteOverlay";

/** The invitation an invite link opens: a modal over the dimmed page. */
export function BlendInviteDialog({ invite }: { invite: BlendInvite }) {
  const [joining, setJoining] = useState(false);
  const { replace } = useAppNavigate();
  const joinBlend = useJoinBlend();
  const titleId = useId();
  const joinButton = useRef<HTMLButtonElement>(null);
  useEffect(() => joinButton.current?.focus(), []);
  const initial = (invite.creatorDisplayName.trim()[0] ?? "?").toUpperCase();

  // The creator and everyone who joined open the same link to share it: they are told they are
  // in, not invited, and go straight to the Blend.
  const member = invite.viewerIsMember;
  const openBlend = () => replace(invite.playlistId ? playlistPath(invite.playlistId) : "/blend");

  const join = async () => {
    if (joining) return;
    setJoining(true);
    const result = await joinBlend.mutateAsync({ inviteCode: invite.inviteCode });
    const { showToast, showError } = useUIStore.getState();
    if (!result.ok) {
      showError(blendJoinMessage(result.reason));
      setJoining(false);
      return;
    }
    showToast("You joined the Blend");
    replace(result.playlistId ? playlistPath(result.playlistId) : "/blend");
  };

  return (
    <InviteOverlay>
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="liquid-chrome flex w-full max-w-md 2xl:max-w-lg 2xl:p-10 flex-col items-center gap-4 rounded-3xl p-8 text-center">
        {invite.creatorAvatarUrl ? (
          <img src={resolveArtworkUrl(invite.creatorAvatarUrl, 112)} alt="" width={56} height={56} className="h-14 w-14 rounded-full object-cover" />
        ) : (
          <span aria-hidden="true" className="flex h-14 w-14 items-center justify-center rounded-full bg-brand/30 text-feature font-bold text-textBright">
            {initial}
          </span>
        )}
        <h1 id={titleId} className="text-feature font-bold text-textBright">
          {member ? "You're in this Blend" : `${invite.creatorDisplayName} has invited you to join a Blend`}
        </h1>
        <p className="text-caption text-textMuted">{member ? blendMembersDescription(invite.memberDisplayNames) : blendInviteDescription(invite.memberDisplayNames)}</p>
        <div className="flex gap-3">
          <button
            type="button"
            onClick={() => replace("/home")}
            className="rounded-full border border-white/20 px-5 py-2 font-semibold text-textBright hover:bg-white/8 focus-visible:outline-2 focus-visible:outline-brand"
          >
            Cancel
          </button>
          <button
            type="button"
            ref={joinButton}
            disabled={joining}
            onClick={member ? openBlend : () => void join()}
            className="rounded-full bg-brand px-5 py-2 font-bold text-black disabled:opacity-60 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
          >
            {member ? "Open Blend" : joining ? "Joining…" : "Join Blend"}
          </button>
        </div>
        <p className="text-small text-textDim">
          {member ? "Share this link with friends to invite them. " : ""}Joining creates a shared Blend playlist that mixes everyone's taste. People in the Blend will see your display name and the songs you contribute.
        </p>
      </div>
    </InviteOverlay>
  );
}
