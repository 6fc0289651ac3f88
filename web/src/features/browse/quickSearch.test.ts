import { describe, expect, it } from "vitest";
import { hit, answer } from "@/testing/searchFixtures";
import { highlightParts, hitSubtitle, quickSearchEntries } from "./quickSearch";

const labels = (text: string, parts: Parameters<typeof answer>[1]) =>
  quickSearchEntries(text, answer(text, parts)).map((entry) => (entry.kind === "query" ? `q:${entry.label}` : entry.id));

const song = (id: string, title: string, artist: string, score = 1) =>
  hit("track", id, { title, score, artists: [{ id: `a-${id}`, name: artist }] });

describe("quickSearchEntries", () => {
  it("gives nothing for blank text", () => {
    expect(quickSearchEntries("   ", answer("", { tracks: [song("1", "Blue", "Eiffel")] }))).toEqual([]);
  });

  it("offers the title and first artist of a song when the last word starts a word of it", () => {
    const blueMonday = song("1", "Blue Monday", "New Order");
    expect(labels("blue mon", { tracks: [blueMonday] })).toEqual(["q:blue mon", "q:Blue Monday New Order", "track:1"]);
  });

  it("offers nothing besides the typed text when an earlier word is only the start of a word", () => {
    const blueMonday = song("1", "Blue Monday", "New Order");
    expect(labels("blu monday", { tracks: [blueMonday] })).toEqual(["q:blu monday", "track:1"]);
  });

  it("matches the last word anywhere in the candidate, and skips suggestions equal but for case", () => {
    const parts = {
      artists: [hit("artist", "a", { title: "Daft Punk" }), hit("artist", "b", { title: "DAFT PUNK" })],
      albums: [hit("album", "c", { title: "Homework (Daft Punk)" })],
    };
    expect(labels("punk", parts)).toEqual(["q:punk", "q:Daft Punk", "q:Homework (Daft Punk)", "artist:a", "artist:b", "album:c"]);
  });

  it("keeps at most three suggestions, the typed text included", () => {
    const artists = ["Abba", "Abbacadabra", "Abbas"].map((title, i) => hit("artist", String(i), { title }));
    expect(labels("abb", { artists }).filter((label) => label.startsWith("q:"))).toEqual(["q:abb", "q:Abba", "q:Abbacadabra"]);
  });

  it("shows a top result that is also the first track only once, first", () => {
    const tracks = ["1", "2", "3", "4", "5"].map((id) => song(id, `Song ${id}`, "X"));
    const results = labels("zz", { topResult: tracks[0], tracks }).filter((label) => !label.startsWith("q:"));
    expect(results).toEqual(["track:1", "track:2", "track:3", "track:4"]);
  });

  it("takes 4 tracks, 3 artists, 2 albums and 2 playlists, sorts them by score and keeps 6", () => {
    const many = (type: "track" | "artist" | "album" | "playlist", scores: number[]) =>
      scores.map((score, i) => hit(type, `${type[0]}${i}`, { score, title: `zz ${type}${i}` }));
    const results = labels("q", {
      tracks: many("track", [1, 1, 1, 1, 99]),
      artists: many("artist", [5, 1, 1, 50]),
      albums: many("album", [7, 7, 70]),
      playlists: many("playlist", [6, 1, 60]),
    }).filter((label) => !label.startsWith("q:"));
    // The fifth track, fourth artist and third album and playlist are beyond the caps;
    // equal scores keep the order tracks, artists, albums, playlists.
    expect(results).toEqual(["album:a0", "album:a1", "playlist:p0", "artist:a0", "track:t0", "track:t1"]);
  });
});

describe("hitSubtitle", () => {
  it.each([
    [hit("track", "1", { artists: [{ id: "a", name: "A" }, { id: "b", name: "B" }] }), "Song · A, B"],
    [hit("album", "1", { subtitle: "Various" }), "Album · Various"],
    [hit("track", "1"), "Song"],
    [hit("artist", "1", { subtitle: "12 fans" }), "Artist"],
    [hit("playlist", "1", { artists: [{ id: "a", name: "A" }] }), "Playlist"],
  ])("%#: %s", (value, expected) => expect(hitSubtitle(value)).toBe(expected));
});

describe("highlightParts", () => {
  const marked = (text: string, typed: string) =>
    highlightParts(text, typed)
      .map((part) => (part.match ? `[${part.text}]` : part.text))
      .join("");

  it.each([
    ["C++ for Beginners", "c++", "[C++] for Beginners"],
    ["Music (a side)", "(a", "Music [(a] side)"],
    ["a.b and axb", "a.b", "[a.b] and axb"],
    ["Blue Monday", "blue MON", "[Blue] [Mon]day"],
    ["Nothing here", "", "Nothing here"],
    ["$100 [live]", "$100 [live]", "[$100] [[live]]"],
  ])("%j typed as %j reads %j", (text, typed, expected) => expect(marked(text, typed)).toBe(expected));
});
