// @vitest-environment node
import { describe } from "vitest";
import { LibraryResponse, PlaylistDetailResponse, PlaylistEntry, PlaylistHealth, UpdateFolderBody } from "./library.ts";
import { runSchemaCases, sampleTrack } from "@/testing/schemaCases";

const access = {
  canView: true,
  canEdit: true,
  canReorder: true,
  canManageVisibility: true,
  canSave: false,
  isOwner: true,
  role: "owner",
  visibility: "private",
  denialReason: null,
};

const entry = { playlistTrackId: "row-1", position: 0, addedAt: "2026-01-01T00:00:00Z", track: sampleTrack, albumTitle: null, albumId: null };

const health = {
  playlistId: "p1",
  trackCount: 3,
  score: 90,
  duplicates: [],
  unavailable: [],
  freshness: { lastAddedAt: null, daysSinceLastAdd: null, addedLast30Days: 0, playedRecentlyRatio: 1, label: "stale" },
  canFix: false,
  checkedAt: "2026-01-01T00:00:00Z",
};

const library = { playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 0, sidebarOrder: null };

describe("playlists", () => {
  runSchemaCases([
    { name: "a hidden playlist (detail null)", schema: PlaylistDetailResponse, value: { access, isSaved: false, detail: null }, accepts: true },
    { name: "an unknown role", schema: PlaylistDetailResponse, value: { access: { ...access, role: "admin" }, isSaved: false, detail: null }, accepts: false },
    { name: "a row at position 0", schema: PlaylistEntry, value: entry, accepts: true },
    { name: "a row at a negative position", schema: PlaylistEntry, value: { ...entry, position: -1 }, accepts: false },
    { name: "score 100 and ratio 1", schema: PlaylistHealth, value: { ...health, score: 100 }, accepts: true },
    { name: "score 101", schema: PlaylistHealth, value: { ...health, score: 101 }, accepts: false },
    {
      name: "a ratio of 1.01",
      schema: PlaylistHealth,
      value: { ...health, freshness: { ...health.freshness, playedRecentlyRatio: 1.01 } },
      accepts: false,
    },
  ]);
});

describe("library", () => {
  runSchemaCases([
    { name: "no sidebar order", schema: LibraryResponse, value: library, accepts: true },
    { name: "an empty sidebar order", schema: LibraryResponse, value: { ...library, sidebarOrder: [] }, accepts: true },
    { name: "a sidebar order", schema: LibraryResponse, value: { ...library, sidebarOrder: ["liked", "p1"] }, accepts: true },
    { name: "a missing sidebar order", schema: LibraryResponse, value: { ...library, sidebarOrder: undefined }, accepts: false },
    { name: "a negative liked count", schema: LibraryResponse, value: { ...library, likedTracksCount: -1 }, accepts: false },
    { name: "a folder rename, trimmed", schema: UpdateFolderBody, value: { name: " Chill " }, accepts: true, result: { name: "Chill" } },
    { name: "a folder change without fields", schema: UpdateFolderBody, value: {}, accepts: false },
  ]);
});
