// Memory of a whole process tree, read from /proc: the program and every process it
// started (for the client: its WebKit web and network processes).
import { readdirSync, readFileSync } from "node:fs";

export interface TreeMemory {
  processes: number;
  /** Sum of resident set sizes; counts pages shared between the processes once per process. */
  rssKiB: number;
  /** Sum of proportional set sizes; shared pages are split between their users. */
  pssKiB: number;
}

function parentOf(pid: number): number | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The command name may contain spaces and parentheses; fields resume after the last ")".
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return undefined;
  }
}

function fieldKiB(file: string, name: string): number {
  try {
    const match = readFileSync(file, "utf8").match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    const parent = parentOf(pid);
    if (parent === undefined) continue;
    children.set(parent, [...(children.get(parent) ?? []), pid]);
  }
  const tree: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift()!;
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

export function treeMemory(root: number): TreeMemory {
  const pids = processTree(root);
  return {
    processes: pids.length,
    rssKiB: pids.reduce((sum, pid) => sum + fieldKiB(`/proc/${pid}/status`, "VmRSS"), 0),
    pssKiB: pids.reduce((sum, pid) => sum + fieldKiB(`/proc/${pid}/smaps_rollup`, "Pss"), 0),
  };
}
