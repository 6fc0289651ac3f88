// A counter the player raises each time the service has accepted a play report, so that
// screens showing listening history know when to look again.
import { create } from "zustand";

export interface PlayLoggedState {
  version: number;
  markPlayLogged(): void;
}

export const usePlayLoggedStore = create<PlayLoggedState>()((set) => ({
  version: 0,
  markPlayLogged: () => set(({ version }) => ({ version: version + 1 })),
}));
