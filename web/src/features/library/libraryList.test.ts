import { describe, expect, it } from "vitest";
import { cropRect, displayScale, isCropTooSmall, moveCentre, visibleSize, wheelZoom } from "./cropMath";
import { imageFileProblem } from "./imageUpload";
import { filterLibraryItems, type LibraryListSource } from "./libraryList";
import type { LibraryPlaylistEntry } from "./libraryStore";
import { nextPlaylistName } from "./playlistNames";

const playlist = (id: string, name: string, isPinned = false): LibraryPlaylistEntry => ({
  id,
  name,
  description: null,
  artworkUrl: null,
  trackCount: 0,
  isCollaborative: false,
  isOwned: true,
  isPinned,
  excludeFromTaste: false,
  visibility: "public",
});

const library = (change: Partial<LibraryListSource> = {}): LibraryListSource => ({
  playlists: [],
  folders: [],
  albums: [],
  artists: [],
  sidebarOrder: null,
  ...change,
});

const names = (items: ReturnType<typeof filterLibraryItems>) => items.map((item) => ("title" in item ? item.title : item.name));

describe("filterLibraryItems", () => {
  const foldered = library({
    playlists: [playlist("p1", "Road Trip"), playlist("p2", "Chill")],
    folders: [{ id: "f1", name: "Summer", isPinned: false, playlistIds: ["p1"] }],
    albums: [{ id: "al1", title: "Trip Hop Classics", artworkUrl: null, savedAt: "2024-01-01" }],
    artists: [{ id: "ar1", name: "Tripper", imageUrl: null, isPinned: false }],
  });

  it("shows a folder instead of its playlists, and a search finds the playlist inside while hiding folders", () => {
    expect(names(filterLibraryItems(foldered, { kind: "all", query: "", sort: "recents" }))).toEqual(["Summer", "Chill", "Trip Hop Classics", "Tripper"]);
    expect(names(filterLibraryItems(foldered, { kind: "all", query: "  TRIP ", sort: "recents" }))).toEqual(["Road Trip", "Trip Hop Classics", "Tripper"]);
    expect(names(filterLibraryItems(foldered, { kind: "all", query: "summer", sort: "recents" }))).toEqual([]);
  });

  it.each([
    ["playlists", ["Summer", "Chill"]],
    ["albums", ["Trip Hop Classics"]],
    ["artists", ["Tripper"]],
  ])("kind %s keeps only its entries", (kind, expected) => {
    expect(names(filterLibraryItems(foldered, { kind, query: "", sort: "recents" }))).toEqual(expected);
  });

  it("prefixes artist ids as the stored order writes them", () => {
    expect(filterLibraryItems(foldered, { kind: "artists", query: "", sort: "recents" })[0]?.id).toBe("artist:ar1");
  });

  it("orders by the stored custom order, unknown entries last, then puts the pinned first", () => {
    const three = [playlist("A", "A"), playlist("B", "B"), playlist("C", "C")];
    const sort = (playlists: LibraryPlaylistEntry[], sidebarOrder: string[] | null) =>
      names(filterLibraryItems(library({ playlists, sidebarOrder }), { kind: "all", query: "", sort: "custom" }));
    expect(sort(three, ["B", "A"])).toEqual(["B", "A", "C"]);
    expect(sort([three[0]!, three[1]!, playlist("C", "C", true)], ["B", "A"])).toEqual(["C", "B", "A"]);
    expect(sort(three, [])).toEqual(["A", "B", "C"]);
  });

  it("sorts alphabetically ignoring case and accents, keeping equal names in their order", () => {
    const playlists = [playlist("1", "éclair"), playlist("2", "Banana"), playlist("3", "Eclair"), playlist("4", "apple")];
    expect(filterLibraryItems(library({ playlists }), { kind: "all", query: "", sort: "alpha" }).map((item) => item.id)).toEqual(["4", "2", "1", "3"]);
  });
});

describe("nextPlaylistName", () => {
  it.each([
    [[], "My Playlist #1"],
    [["My Playlist #1", "My Playlist #2", "My Playlist #3"], "My Playlist #4"],
    [["Road", "My Playlist #4", "Chill"], "My Playlist #5"],
    [["My Playlist #3", "My Playlist #4", "x"], "My Playlist #5"],
  ])("%j gives %s", (taken, expected) => {
    expect(nextPlaylistName(taken.map((name) => ({ name })))).toBe(expected);
  });
});

describe("framing an image", () => {
  const frame = { width: 340, height: 340 };

  it("covers the frame at zoom 1 and shows the whole short side", () => {
    const image = { width: 800, height: 400 };
    expect(displayScale(frame, image, 1)).toBeCloseTo(0.85);
    expect(visibleSize(frame, image, 1)).toEqual({ width: 0.5, height: 1 });
    expect(visibleSize(frame, image, 2)).toEqual({ width: 0.25, height: 0.5 });
  });

  it("keeps the visible part inside the image however far it is moved", () => {
    const image = { width: 800, height: 400 };
    const moved = moveCentre({ x: 0.5, y: 0.5 }, { x: 5000, y: -5000 }, frame, image, 1);
    expect(moved).toEqual({ x: 0.25, y: 0.5 });
    expect(cropRect(moved, visibleSize(frame, image, 1))).toEqual({ x: 0, y: 0, width: 0.5, height: 1 });
    // Dragging left moves the image left, so the visible part moves right.
    expect(moveCentre({ x: 0.5, y: 0.5 }, { x: -34, y: 0 }, frame, image, 1).x).toBeCloseTo(0.55);
  });

  it("refuses a 200 x 200 image zoomed until fewer than 96 source pixels remain", () => {
    const image = { width: 200, height: 200 };
    expect(isCropTooSmall(visibleSize(frame, image, 2), image)).toBe(false);
    expect(isCropTooSmall(visibleSize(frame, image, 2.2), image)).toBe(true);
  });

  it("zooms with the wheel within 1 to 5", () => {
    expect(wheelZoom(1, -100)).toBeCloseTo(Math.exp(0.15));
    expect(wheelZoom(1, 1000)).toBe(1);
    expect(wheelZoom(4, -10_000)).toBe(5);
  });
});

describe("picked image checks", () => {
  it.each([
    [{ type: "image/png", size: 12_000_000 }, "Choose an image under 10 MB."],
    [{ type: "image/bmp", size: 1000 }, "Choose a JPEG, PNG, WebP, GIF or AVIF image."],
    [{ type: "", size: 1000 }, "Choose a JPEG, PNG, WebP, GIF or AVIF image."],
    [{ type: "image/avif", size: 10_000_000 }, null],
  ])("%j gives %s", (file, expected) => expect(imageFileProblem(file)).toBe(expected));
});
