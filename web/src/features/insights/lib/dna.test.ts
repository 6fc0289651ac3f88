// @vitest-environment node
import { describe, expect, it } from "vitest";
import { archetypeLabel, changeBadge, clockSpokes, genreShareIn, moodMapPoints, percentText, sparkline } from "./dna";

describe("Music DNA charts", () => {
  it.each([
    [0.42, 0.3, { text: "+12", positive: true }],
    [0.3, 0.42, { text: "-12", positive: false }],
    [0.3, 0.302, null],
    [0.3, null, null],
  ])("change of %f against %s", (a, b, badge) => expect(changeBadge(a, b)).toEqual(badge));

  it("counts a compared month's missing genre as 0, so the change is the whole share", () => {
    const compared = { genres: [{ slug: "rock", name: "Rock", share: 0.5 }] };
    expect(changeBadge(0.37, genreShareIn(compared, "jazz"))).toEqual({ text: "+37", positive: true });
  });

  it("draws sparklines over months, skipping unknown values", () => {
    expect(sparkline([0, null, 1])).toEqual([
      { index: 0, x: 0, y: 28 },
      { index: 2, x: 100, y: 2 },
    ]);
    expect(sparkline([0.5])).toEqual([{ index: 0, x: 50, y: 15 }]);
  });

  it("places months on the mood map by positivity and energy", () => {
    const traits = (energy: number | null, valence: number | null) => ({
      traits: { energy, valence, popularity: 0, exploration: 0, diversity: 0, repeat: 0, completion: 0, skipRate: 0 },
    });
    expect(moodMapPoints([traits(1, 0), traits(null, 0.5), traits(0, 1)])).toEqual([
      { index: 0, x: 6, y: 6 },
      { index: 2, x: 94, y: 94 },
    ]);
  });

  it("points hour 0 up and hour 6 right on the clock", () => {
    const spokes = clockSpokes([2, 0, 0, 0, 0, 0, 4], 4);
    expect(spokes[0].x2).toBeCloseTo(50);
    expect(spokes[0].y2).toBeCloseTo(50 - 33);
    expect(spokes[6].x2).toBeCloseTo(50 + 46);
    expect(spokes[1].y2).toBeCloseTo(spokes[1].y1);
  });

  it("labels archetypes", () => {
    expect(archetypeLabel("night_owl")).toBe("Night owl");
    expect(archetypeLabel("wanderer")).toBe("wanderer");
    expect(archetypeLabel(null)).toBe("Still forming");
    expect(percentText(null)).toBe("—");
    expect(percentText(0.256)).toBe("26%");
  });
});
