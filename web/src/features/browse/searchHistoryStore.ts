// The recent searches of the title bar's box, kept in local storage: newest first, no
// duplicates, at most ten. They are the signed-in account's: another account starts without them.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { boundQuery } from "./api/search";

export const searchHistoryKey = "tarvello-search-history";
export const searchHistoryLimit = 10;

export interface SearchHistoryState {
  recent: string[];
  addRecent(text: string): void;
  removeRecent(text: string): void;
  clearRecent(): void;
}

export const searchHistoryStore = create<SearchHistoryState>()(
  persist(
    (set) => ({
      recent: [],
      // Only what a search can take is kept: a longer text is cut as the search cuts it.
      addRecent: (text) => {
        const entry = boundQuery(text.trim()).trim();
        if (entry === "") return;
        set(({ recent }) => ({ recent: [entry, ...recent.filter((item) => item !== entry)].slice(0, searchHistoryLimit) }));
      },
      removeRecent: (text) => set(({ recent }) => ({ recent: recent.filter((item) => item !== text) })),
      clearRecent: () => set({ recent: [] }),
    }),
    {
      name: searchHistoryKey,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ recent }) => ({ recent }),
      // A stored value of another shape is dropped rather than trusted.
      merge: (stored, current) => {
        const recent = (stored as { recent?: unknown } | undefined)?.recent;
        if (!Array.isArray(recent)) return current;
        const texts = recent.filter((item): item is string => typeof item === "string").map((item) => boundQuery(item));
        return { ...current, recent: texts.slice(0, searchHistoryLimit) };
      },
    },
  ),
);

export const useSearchHistory = searchHistoryStore;
