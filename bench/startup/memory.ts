// Memory of a whole process tree, read from /proc: the program and every process it
// started (for the client: its WebKit web and network processes).
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";

export interface ProcessMemory {
  pid: number;
  /** What the process is: its command name, with Chromium's process type. */
  role: string;
  rssKiB: number;
  pssKiB: number;
  /**
   * Written pages of this process alone (heaps, buffers): unlike PSS, unmoved when other
   * processes on the machine start or stop mapping the same libraries.
   */
  privateDirtyKiB: number;
}

export interface TreeMemory {
  processes: number;
  perProcess: ProcessMemory[];
  /** Sum of resident set sizes; counts pages shared between the processes once per process. */
  rssKiB: number;
  /** Sum of proportional set sizes; shared pages are split between their users. */
  pssKiB: number;
  /** Sum of written private pages. */
  privateDirtyKiB: number;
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

function roleOf(pid: number): string {
  try {
    // Chromium rewrites its command line with spaces between the arguments.
    const argv = readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
    const name = path.basename(argv[0] ?? "") || readFileSync(`/proc/${pid}/comm`, "utf8").trim();
    const type = argv.find((arg) => arg.startsWith("--type="))?.slice("--type=".length);
    const subtype = argv.find((arg) => arg.startsWith("--utility-sub-type="))?.split(".").at(-1);
    return type ? `${name} ${type}${subtype ? ` (${subtype})` : ""}` : name;
  } catch {
    return "gone";
  }
}

export function treeMemory(root: number): TreeMemory {
  const perProcess = processTree(root).map((pid) => ({
    pid,
    role: roleOf(pid),
    rssKiB: fieldKiB(`/proc/${pid}/status`, "VmRSS"),
    pssKiB: fieldKiB(`/proc/${pid}/smaps_rollup`, "Pss"),
    privateDirtyKiB: fieldKiB(`/proc/${pid}/smaps_rollup`, "Private_Dirty"),
  }));
  return {
    processes: perProcess.length,
    perProcess,
    rssKiB: perProcess.reduce((sum, p) => sum + p.rssKiB, 0),
    pssKiB: perProcess.reduce((sum, p) => sum + p.pssKiB, 0),
    privateDirtyKiB: perProcess.reduce((sum, p) => sum + p.privateDirtyKiB, 0),
  };
}

/** The tree's processes summed by role, in KiB: several renderers count as one role. */
export function byRole(memory: TreeMemory): Map<string, { rssKiB: number; pssKiB: number; count: number }> {
  const roles = new Map<string, { rssKiB: number; pssKiB: number; count: number }>();
  for (const p of memory.perProcess) {
    const entry = roles.get(p.role) ?? { rssKiB: 0, pssKiB: 0, count: 0 };
    entry.rssKiB += p.rssKiB;
    entry.pssKiB += p.pssKiB;
    entry.count += 1;
    roles.set(p.role, entry);
  }
  return roles;
}
