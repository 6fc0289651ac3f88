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

export const routeSweepBaseline: readonly BaselineEntry[] = [];

function wildcard(pattern: string): RegExp {
  return new RegExp(`^${pattern.split("*").map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`, "s");
}

export function baselineEntryMatches(entry: BaselineEntry, finding: { rule: string; route: string; target: string }): boolean {
  return entry.rule === finding.rule && wildcard(entry.route).test(finding.route) && wildcard(entry.target).test(finding.target);
}
