// Every process the end-to-end tests start is put in a process group of its own and
// recorded here, so that a failing test, a thrown hook or an interrupted run still kills
// everything (the client's web processes, Xvfb, D-Bus) and leaves nothing behind.
import { spawn, type ChildProcess, type SpawnOptions } from "node:child_process";
import { EventEmitter } from "node:events";
import { readdir, readFile } from "node:fs/promises";
import { createInterface } from "node:readline";

export interface Managed {
  name: string;
  child: ChildProcess;
  /** Exit code (or null when killed by a signal) once the process has ended. */
  exited: Promise<number | null>;
  /** Kills the whole process group: SIGTERM, then SIGKILL after the grace period. */
  stop(graceMs?: number): Promise<void>;
  /** Recent output of the process, for failure messages. */
  output(): string;
  /** Every stdout line so far, and an emitter of the later ones ("line"). */
  stdoutLines: string[];
  stdoutEvents: EventEmitter;
}

const live = new Set<Managed>();

function killGroup(child: ChildProcess, signal: NodeJS.Signals): void {
  if (child.pid === undefined) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    // The group is already gone.
  }
}

process.on("exit", () => {
  for (const managed of live) killGroup(managed.child, "SIGKILL");
});
for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.once(signal, () => {
    for (const managed of live) killGroup(managed.child, "SIGKILL");
    process.exit(128 + (signal === "SIGINT" ? 2 : 15));
  });
}

export function withTimeout<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function startProcess(name: string, command: string, args: string[], options: SpawnOptions = {}): Managed {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options, detached: true });
  const lines: string[] = [];
  const stdoutLines: string[] = [];
  const stdoutEvents = new EventEmitter();
  for (const stream of [child.stdout, child.stderr]) {
    if (!stream) continue;
    createInterface({ input: stream }).on("line", (line) => {
      lines.push(line);
      if (lines.length > 200) lines.shift();
      if (stream === child.stdout) {
        stdoutLines.push(line);
        stdoutEvents.emit("line", line);
      }
    });
  }
  const exited = new Promise<number | null>((resolve) => {
    child.once("error", (error) => {
      lines.push(`failed to start ${command}: ${error.message}`);
      resolve(null);
    });
    child.once("exit", (code) => resolve(code));
  });
  const managed: Managed = {
    name,
    child,
    exited,
    output: () => lines.join("\n"),
    stdoutLines,
    stdoutEvents,
    async stop(graceMs = 3000) {
      killGroup(child, "SIGTERM");
      const ended = await Promise.race([exited.then(() => true), delay(graceMs).then(() => false)]);
      // The leader may be gone while children of its group live on; SIGKILL the group anyway.
      killGroup(child, "SIGKILL");
      if (!ended) await exited;
      live.delete(managed);
    },
  };
  live.add(managed);
  return managed;
}

/** Resolves with the first line of stdout that matches, or rejects when the process ends first. */
export function waitForLine(managed: Managed, pattern: RegExp, ms: number): Promise<string> {
  const early = managed.stdoutLines.find((line) => pattern.test(line));
  if (early !== undefined) return Promise.resolve(early);
  let onLine: (line: string) => void = () => undefined;
  const found = new Promise<string>((resolve, reject) => {
    onLine = (line) => {
      if (pattern.test(line)) resolve(line);
    };
    managed.stdoutEvents.on("line", onLine);
    void managed.exited.then((code) =>
      reject(new Error(`${managed.name} ended (status ${code}) before printing ${pattern}:\n${managed.output()}`)),
    );
  });
  return withTimeout(found, ms, `${managed.name} to print ${pattern}`).finally(() =>
    managed.stdoutEvents.off("line", onLine),
  );
}

/** The pids of `pid`'s children whose process name (cut to 15 characters) starts with `name`. */
export async function childProcesses(pid: number, name: string): Promise<number[]> {
  const found: number[] = [];
  const tasks = await readdir(`/proc/${pid}/task`).catch(() => [] as string[]);
  for (const task of tasks) {
    const children = await readFile(`/proc/${pid}/task/${task}/children`, "utf8").catch(() => "");
    for (const child of children.split(/\s+/).filter(Boolean).map(Number)) {
      const comm = await readFile(`/proc/${child}/comm`, "utf8").catch(() => "");
      if (comm.startsWith(name)) found.push(child);
    }
  }
  return found;
}
