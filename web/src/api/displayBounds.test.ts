// @vitest-environment node
import { describe, expect, it } from "vitest";
import { clampText, displayTextMax } from "./displayBounds";

describe("clampText", () => {
  it.each([
    ["a text of the longest length, kept whole", "a".repeat(displayTextMax), "a".repeat(displayTextMax)],
    ["a text one longer, cut with an ellipsis", "a".repeat(displayTextMax + 1), `${"a".repeat(displayTextMax - 1)}…`],
    ["a cut that would split an emoji, before it", `${"a".repeat(displayTextMax - 2)}😀😀`, `${"a".repeat(displayTextMax - 2)}…`],
    ["a megabyte", "M".repeat(1_000_000), `${"M".repeat(displayTextMax - 1)}…`],
  ])("%s", (_, text, expected) => {
    expect(clampText(text)).toBe(expected);
    expect(clampText(text).length).toBeLessThanOrEqual(displayTextMax);
  });
});
