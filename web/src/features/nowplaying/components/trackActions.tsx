// PENDING: filled from the shared track menu and action bar once they land.
import type { ContextMenuItem } from "@/design";
import type { Track } from "@/features/player";

export function panelMenuItems(_track: Track, _navigate: (path: string) => void): ContextMenuItem[] {
  return [];
}

export function queueMenuItems(_track: Track, _navigate: (path: string) => void): ContextMenuItem[] {
  return [];
}

export function TrackActions(_props: { track: Track }) {
  return null;
}
