// @vitest-environment node
import { describe, expect, it } from "vitest";
import { countLocale, formatCount } from "./formatCount";

describe("counts in the user's locale", () => {
  it.each([
    { name: "English", languages: ["en-US"], text: "455,000" },
    { name: "German groups with dots", languages: ["de-DE", "en-US"], text: "455.000" },
    { name: "a system without a language (C)", languages: ["C"], text: "455,000" },
    { name: "a POSIX system", languages: ["POSIX", "c.UTF-8"], text: "455,000" },
    { name: "the POSIX variant tag of English", languages: ["en-US-u-va-posix"], text: "455,000" },
    { name: "a malformed tag before a good one", languages: ["!!", "fr-FR"], text: "455\u202f000" },
    { name: "no languages at all", languages: [], text: "455,000" },
  ])("$name", ({ languages, text }) => {
    expect(formatCount(455_000, languages)).toBe(text);
  });

  it("passes over tags that would print the count ungrouped", () => {
    expect(countLocale(["C", "en-GB"])).toBe("en-GB");
  });
});
