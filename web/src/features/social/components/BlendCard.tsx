import { MoreHorizontal, Users } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { BlendSummary } from "@/api/contracts";
import { AppLink, useAppNavigate } from "@/design";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";
import { playlistPath } from "@/features/songs";
import { useRemoveBlend } from "../api/blendMembership";
import { useOpenBlendPlaylist } from "../api/blendPlaylist";
import { blendInviteLink, blendMemberLine, blendStatusLabel } from "../blend/blendActions";

function BlendCardBody({ blend }: { blend: BlendSummary }) {
  return (
    <>
      <span className="flex h-24 items-center justify-center rounded-xl bg-gradient-to-br from-brand/60 to-white/5 text-white">
        <Users className="h-10 w-10" aria-hidden="true" />
      </span>
      <span className="truncate font-bold text-textBright">{blend.name}</span>
      <span className="w-fit rounded-full bg-white/8 px-2 py-0.5 text-small font-semibold text-textBase">{blendStatusLabel(blend.status)}</span>
      <span className="truncate text-caption text-textMuted">{blendMemberLine(blend.memberNames, blend.memberCount)}</span>
      <span className="text-caption text-textMuted">
        {blend.compatibilityScore === null ? (
          "Waiting for enough listening history."
        ) : (
          <>
            <span className="font-bold text-brand">{Math.round(blend.compatibilityScore)}%</span> taste match
          </>
        )}
      </span>
    </>
  );
}

const bodyClass =
  "flex w-full flex-col gap-2 rounded-2xl p-4 text-left hover:bg-white/6 focus-visible:outline-2 focus-visible:outline-brand";

export function BlendCard({ blend }: { blend: BlendSummary }) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [removing, setRemoving] = useState(false);
  const opening = useRef(false);
  const menuRef = useRef<HTMLDivElement>(null);
  const { push } = useAppNavigate();
  const removeBlend = useRemoveBlend();
  const openBlendPlaylist = useOpenBlendPlaylist();

  useEffect(() => {
    if (!menuOpen) return;
    const onMouseDown = (event: MouseEvent) => {
      if (menuRef.current && !menuRef.current.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", onMouseDown);
    return () => document.removeEventListener("mousedown", onMouseDown);
  }, [menuOpen]);

  const openPlaylist = async () => {
    if (opening.current) return;
    opening.current = true;
    const result = await openBlendPlaylist.mutateAsync(blend.publicId);
    opening.current = false;
    if (result.ok) push(playlistPath(result.playlistId));
  };

  const copyInviteLink = async () => {
    setMenuOpen(false);
    const { showToast, showError } = useUIStore.getState();
    if (await copyToClipboard(blendInviteLink(blend.inviteCode))) showToast("Invite link copied to clipboard");
    else showError("Failed to copy invite link");
  };

  const remove = async () => {
    setMenuOpen(false);
    setRemoving(true);
    const result = await removeBlend.mutateAsync(blend.publicId);
    const { showToast, showError } = useUIStore.getState();
    if (result.ok) {
      showToast("Blend removed successfully");
    } else {
      showError("Failed to remove blend");
      setRemoving(false);
    }
  };

  return (
    <li className="relative rounded-2xl border border-white/8 bg-white/4" aria-label={blend.name}>
      {blend.playlistId ? (
        <AppLink href={playlistPath(blend.playlistId)} className={bodyClass}>
          <BlendCardBody blend={blend} />
        </AppLink>
      ) : (
        <button type="button" onClick={() => void openPlaylist()} className={bodyClass}>
          <BlendCardBody blend={blend} />
        </button>
      )}
      <div ref={menuRef} className="absolute right-2 top-2">
        <button
          type="button"
          aria-label={`More options for ${blend.name}`}
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => setMenuOpen((open) => !open)}
          className="flex h-8 w-8 items-center justify-center rounded-full bg-black/30 text-white hover:bg-black/50 focus-visible:outline-2 focus-visible:outline-brand"
        >
          <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
        </button>
        {menuOpen && (
          <div role="menu" className="liquid-chrome absolute right-0 z-10 mt-1 flex w-44 flex-col rounded-xl p-1">
            <button role="menuitem" type="button" onClick={() => void copyInviteLink()} className="rounded-lg px-3 py-2 text-left text-caption hover:bg-white/10 focus-visible:outline-2 focus-visible:outline-brand">
              Copy Link
            </button>
            <button
              role="menuitem"
              type="button"
              disabled={removing}
              onClick={() => void remove()}
              className="rounded-lg px-3 py-2 text-left text-caption text-negative hover:bg-white/10 disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-brand"
            >
              Remove Blend
            </button>
          </div>
        )}
      </div>
    </li>
  );
}
