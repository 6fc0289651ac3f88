// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isPublicAuthPath, safeNextPath } from "./routes";

describe("safeNextPath", () => {
  it.each<[unknown, string]>([
    ["", "/home"],
    ["/", "/home"],
    ["//evil", "/home"],
    ["/\\evil", "/home"],
    ["/login?next=/x", "/home"],
    ["/registered", "/home"],
    ["home", "/home"],
    ["https://elsewhere.example/", "/home"],
    [42, "/home"],
    [null, "/home"],
    ["/library?sort=a", "/library?sort=a"],
    ["/album/abc", "/album/abc"],
  ])("%j → %s", (value, expected) => {
    expect(safeNextPath(value)).toBe(expected);
  });
});

describe("sign-in paths", () => {
  it.each([
    ["/login", true],
    ["/login/help", true],
    ["/forgot-password", true],
    ["/loginx", false],
    ["/home", false],
    ["/", false],
  ])("isPublicAuthPath(%s) is %s", (path, expected) => {
    expect(isPublicAuthPath(path)).toBe(expected);
  });
});
