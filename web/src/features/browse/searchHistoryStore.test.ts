import { beforeEach, describe, expect, it } from "vitest";
import { searchHistoryKey, searchHistoryStore } from "./searchHistoryStore";

const recent = () => searchHistoryStore.getState().recent;
const stored = () => JSON.parse(localStorage.getItem(searchHistoryKey) ?? "null");

beforeEach(() => {
  localStorage.clear();
  searchHistoryStore.getState().clearRecent();
});

describe("searchHistoryStore", () => {
  it("keeps the ten newest, newest first, and drops the oldest for an eleventh", () => {
    for (let i = 1; i <= 11; i += 1) searchHistoryStore.getState().addRecent(`query ${i}`);
    expect(recent()).toHaveLength(10);
    expect(recent()[0]).toBe("query 11");
    expect(recent()).not.toContain("query 1");
  });

  it("moves a repeated search to the top without a duplicate, and ignores blank text", () => {
    const { addRecent } = searchHistoryStore.getState();
    ["a", "b", "c"].forEach(addRecent);
    addRecent("a");
    addRecent("   ");
    expect(recent()).toEqual(["a", "c", "b"]);
  });

  it("removes one entry or all", () => {
    const { addRecent, removeRecent, clearRecent } = searchHistoryStore.getState();
    ["a", "b"].forEach(addRecent);
    removeRecent("a");
    expect(recent()).toEqual(["b"]);
    clearRecent();
    expect(recent()).toEqual([]);
  });

  it("is stored in the persisted form under its key", () => {
    searchHistoryStore.getState().addRecent("daft punk");
    expect(stored()).toEqual({ state: { recent: ["daft punk"] }, version: 0 });
  });

  it("keeps no more of a text than a search takes, also of one stored before", async () => {
    searchHistoryStore.getState().addRecent("a".repeat(100_000));
    expect(recent()).toEqual(["a".repeat(200)]);
    localStorage.setItem(searchHistoryKey, JSON.stringify({ state: { recent: ["b".repeat(100_000), "c"] }, version: 0 }));
    await searchHistoryStore.persist.rehydrate();
    expect(recent()).toEqual(["b".repeat(200), "c"]);
  });

  it("reads a stored list back and ignores one of another shape", async () => {
    localStorage.setItem(searchHistoryKey, JSON.stringify({ state: { recent: ["x", 3, "y"] }, version: 0 }));
    await searchHistoryStore.persist.rehydrate();
    expect(recent()).toEqual(["x", "y"]);
    localStorage.setItem(searchHistoryKey, JSON.stringify({ state: { recent: "x" }, version: 0 }));
    await searchHistoryStore.persist.rehydrate();
    expect(recent()).toEqual(["x", "y"]);
  });
});
