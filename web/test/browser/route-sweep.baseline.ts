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

export const routeSweepBaseline: readonly BaselineEntry[] = [
  {
    rule: "page-has-heading-one",
    route: "* (loading)",
    target: "*",
    reason: "a screen still loading has no heading yet: its skeleton, a status named Loading, stands in for the screen",
  },
  {
    rule: "page-has-heading-one",
    route: "* (error)",
    target: "*",
    reason: "a screen whose read failed shows the error panel in place of the screen, heading included; the panel is a message and a retry, not a page",
  },
  {
    rule: "page-has-heading-one",
    route: "* (offline, not read before)",
    target: "*",
    reason: "as for an error: the note that the screen is not available offline stands in place of the screen",
  },
];

function wildcard(pattern: string): RegExp {
  return new RegExp(`^${pattern.split("*").map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`, "s");
}

export function baselineEntryMatches(entry: BaselineEntry, finding: { rule: string; route: string; target: string }): boolean {
  return entry.rule === finding.rule && wildcard(entry.route).test(finding.route) && wildcard(entry.target).test(finding.target);
}
