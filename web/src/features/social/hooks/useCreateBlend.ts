import { useCallback, useRef, useState } from "react";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";
import { useCreateBlendMutation } from "../api/blendMembership";
import { blendCreateMessage } from "../blend/blendActions";

export interface CreateBlendControls {
  /** The new Blend's invite URL; empty until one was created. */
  inviteUrl: string;
  pending: boolean;
  /** Creates a Blend and copies its link; answers the URL, or null when nothing was created. */
  createBlend(): Promise<string | null>;
}

/** Creates one Blend at a time: a press while a creation runs does nothing. */
export function useCreateBlend(): CreateBlendControls {
  const [inviteUrl, setInviteUrl] = useState("");
  const [pending, setPending] = useState(false);
  const running = useRef(false);
  const { mutateAsync: create } = useCreateBlendMutation();

  const createBlend = useCallback(async () => {
    if (running.current) return null;
    running.current = true;
    setPending(true);
    try {
      const result = await create();
      const { showToast, showError } = useUIStore.getState();
      if (!result.ok) {
        showError(blendCreateMessage(result.reason));
        return null;
      }
      setInviteUrl(result.inviteUrl);
      const copied = await copyToClipboard(result.inviteUrl);
      showToast(copied ? "Blend created — invite link copied to clipboard" : "Blend created — copy the invite link to share it");
      return result.inviteUrl;
    } finally {
      running.current = false;
      setPending(false);
    }
  }, [create]);

  return { inviteUrl, pending, createBlend };
}
