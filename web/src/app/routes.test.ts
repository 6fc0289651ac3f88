import { describe, expect, it } from "vitest";
import { publicAuthPaths } from "@/config/routes";
import { appRoutes, appRouteTable, idlePrefetchChunks, isKnownRoutePath } from "./routes";

describe("the route table", () => {
  it("holds each path once, the sign-in paths among them", () => {
    const paths = appRoutes.map((route) => route.path);
    expect(new Set(paths).size).toBe(paths.length);
    expect(appRoutes.filter((route) => route.access === "signedOut").map((route) => route.path)).toEqual([...publicAuthPaths]);
    expect(appRoutes.filter((route) => route.access === "onboarding").map((route) => route.path)).toEqual(["/onboarding"]);
    expect(idlePrefetchChunks).toHaveLength(2);
  });

  it.each([
    ["/home", true],
    ["/playlist/abc/dna", true],
    ["/capsule/2024-05/artists", true],
    ["/onboarding", true],
    ["/reset-password", true],
    ["/album", false],
    ["/album/a/b", false],
    ["/download", false],
    ["/nothing", false],
  ])("isKnownRoutePath(%s) is %s", (path, expected) => {
    expect(isKnownRoutePath(path)).toBe(expected);
  });
});

describe("route skeletons", () => {
  it.each([
    ["/playlist/abc/dna", "insight"],
    ["/playlist/abc", "media-square"],
    ["/artist/a", "media-round"],
    ["/capsule/2024-05/tracks", "capsule-tracks"],
    ["/jam/CODE", "jam"],
    ["/downloads", "track-list"],
    ["/nothing", "page"],
  ])("%s shows the %s placeholder", (path, kind) => {
    expect(appRouteTable.skeletonFor(path)).toBe(kind);
  });
});
