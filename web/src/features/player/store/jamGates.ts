// What a bound jam lets this listener do.
import type { PlayerFields } from "../playerTypes";

export function isJamControlDenied(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && !state.jam.canControlPlayback;
}

export function isJamRemotePlayback(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && state.jam.playbackMode === "remote";
}

export function isJamQueueDenied(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && !state.jam.canAddToQueue;
}
