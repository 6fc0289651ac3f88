import { invoke } from "@/host";

/**
 * Mirrors the player in the system's media controls. Nothing plays yet, so there is
 * nothing to send while it runs; removing it clears whatever the controls show.
 */
export function startMediaSessionBridge(): () => void {
  return () => {
    invoke("media_clear").catch(() => undefined);
  };
}
