// The known findings of the route sweep, each with the reason it is let through for now. The
// sweep fails on any finding not listed here and prints the entries that no longer occur, so
// this list only shrinks as screens are mended. `route` is the router's path ("/album/:id");
// in `route` and `target` a "*" stands for any run of characters. An entry holds for every
// theme and window size.

export interface BaselineEntry {
  rule: string;
  route: string;
  target: string;
  reason: string;
}

const elsewhere = "being mended on another branch";

export const routeSweepBaseline: readonly BaselineEntry[] = [
  { rule: "color-contrast", route: "/login", target: 'main › div "OR"', reason: `the sign-in frame is ${elsewhere}` },
  { rule: "color-contrast", route: "/register", target: 'main › div "OR"', reason: `the sign-in frame is ${elsewhere}` },
  {
    rule: "layout-text-overlap",
    route: "/capsule/:periodKey/time-listened",
    target: 'main › figcaption "Daily average: *" ⨯ div "*"',
    reason: `the capsule chart's caption on its axis ticks is ${elsewhere}`,
  },
  {
    rule: "layout-text-overlap",
    route: "/dna",
    target: 'main › ul "Genres" ⨯ div "Turn slowly Reset the view"',
    reason: `the DNA controls over the legend at 940×600 are ${elsewhere}`,
  },
];

function wildcard(pattern: string): RegExp {
  return new RegExp(`^${pattern.split("*").map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`, "s");
}

export function baselineEntryMatches(entry: BaselineEntry, finding: { rule: string; route: string; target: string }): boolean {
  return entry.rule === finding.rule && wildcard(entry.route).test(finding.route) && wildcard(entry.target).test(finding.target);
}
