// The test service listens on a fixed port, so only one end-to-end run at a time can own
// it. Runs on the same machine queue on a lock directory; a lock whose owner is dead is
// taken over.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { delay } from "./processes.ts";

function ownerAlive(dir: string): boolean {
  try {
    const pid = Number(readFileSync(`${dir}/pid`, "utf8"));
    if (!Number.isInteger(pid) || pid <= 0) return false;
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return (error as NodeJS.ErrnoException).code === "EPERM";
  }
}

// Locks this process holds, with how many holders inside it: a run that takes the lock around
// several suites keeps it between them, and each suite's own take only counts.
const holders = new Map<string, number>();

function holdingRelease(dir: string): () => void {
  let released = false;
  const release = () => {
    if (released) return;
    released = true;
    const left = (holders.get(dir) ?? 1) - 1;
    if (left > 0) {
      holders.set(dir, left);
      return;
    }
    holders.delete(dir);
    process.off("exit", release);
    rmSync(dir, { recursive: true, force: true });
  };
  return release;
}

export async function acquireLock(name: string, waitMs: number): Promise<() => void> {
  const dir = `/tmp/${name}.lock`;
  const held = holders.get(dir);
  if (held) {
    holders.set(dir, held + 1);
    return holdingRelease(dir);
  }
  const deadline = Date.now() + waitMs;
  for (;;) {
    try {
      mkdirSync(dir);
      writeFileSync(`${dir}/pid`, String(process.pid));
      holders.set(dir, 1);
      const release = holdingRelease(dir);
      process.on("exit", release);
      return release;
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
    }
    // A lock without a pid file yet may be mid-creation; give its owner a moment.
    if (!ownerAlive(dir)) {
      await delay(200);
      if (!ownerAlive(dir)) rmSync(dir, { recursive: true, force: true });
      continue;
    }
    if (Date.now() > deadline) throw new Error(`${dir} is held by another run for more than ${waitMs} ms`);
    await delay(500);
  }
}
