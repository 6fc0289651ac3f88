// The like state of the playing song, for the player bar and the mini player. The likes live
// in the library, which itself builds on the player; the app hands over the component that
// reads them. Until then the like button stays disabled.
import type { ComponentType, ReactNode } from "react";

export interface TrackLikeView {
  isLiked: boolean;
  busy: boolean;
  /**
   * Settles with "changed" once the song has the state asked for, "failed" when it could not be
   * changed, and "ignored" when the press came while the song's like was busy.
   */
  toggle(): Promise<"changed" | "failed" | "ignored">;
}

export type TrackLikeStateComponent = ComponentType<{ trackId: string | null; children: (like: TrackLikeView) => ReactNode }>;

const unknownLike: TrackLikeView = { isLiked: false, busy: true, toggle: async () => "ignored" };

let LikeState: TrackLikeStateComponent = ({ children }) => children(unknownLike);

export function setTrackLikeState(component: TrackLikeStateComponent): void {
  LikeState = component;
}

export function TrackLike(props: { trackId: string | null; children: (like: TrackLikeView) => ReactNode }) {
  const Component = LikeState;
  return <Component {...props} />;
}
