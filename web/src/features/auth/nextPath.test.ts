// @vitest-environment node
import { describe, expect, it } from "vitest";
import { rememberNextPath, takeNextPath } from "./nextPath";

describe("next path", () => {
  it.each([
    ["/library?sort=a", "/library?sort=a"],
    ["//elsewhere", "/home"],
    ["/\\elsewhere", "/home"],
    ["library", "/home"],
    ["https://elsewhere.example/", "/home"],
  ])("remembering %s gives %s, once", (path, expected) => {
    rememberNextPath(path);
    expect(takeNextPath()).toBe(expected);
    expect(takeNextPath()).toBe("/home");
  });
});
