import { create } from "zustand";

/** What the page knows of the user's likes: track id → liked. Kept in memory only. */
export interface LikesState {
  likes: Readonly<Record<string, boolean>>;
  setLiked(trackId: string, liked: boolean): void;
}

export const useLikesStore = create<LikesState>()((set) => ({
  likes: {},
  setLiked: (trackId, liked) => set((state) => ({ likes: { ...state.likes, [trackId]: liked } })),
}));
