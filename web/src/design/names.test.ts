// @vitest-environment node
import { describe, expect, it } from "vitest";
import { nameInSentence, shownName } from "./names";

describe("a name as the screens show it", () => {
  it.each([
    ["a name", "Road Trip", "Road Trip"],
    ["a name with blanks around it", "  Road Trip ", "  Road Trip "],
    ["a right-to-left name", "שָׁלוֹם!", "שָׁלוֹם!"],
    ["nothing", "", "Untitled"],
    ["blanks", "   \t", "Untitled"],
    ["no-break and ideographic spaces", "\u00a0\u3000", "Untitled"],
    ["zero-width spaces and joiners", "\u200b\u200c\u200d\u2060\ufeff", "Untitled"],
    ["direction marks and a Hangul filler", "\u200e\u200f\u3164", "Untitled"],
    ["a zero-width space beside a letter", "\u200bA", "\u200bA"],
    ["null", null, "Untitled"],
    ["undefined", undefined, "Untitled"],
  ])("%s", (_, name, shown) => {
    expect(shownName(name)).toBe(shown);
  });

  it.each([
    ["Road Trip", "\u2068Road Trip\u2069"],
    ["שלום!", "\u2068שלום!\u2069"],
    ["\u200b ", "\u2068Untitled\u2069"],
  ])("sets %j apart in a sentence", (name, set) => {
    expect(nameInSentence(name)).toBe(set);
  });
});
