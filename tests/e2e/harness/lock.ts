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

export async function acquireLock(name: string, waitMs: number): Promise<() => void> {
  const dir = `/tmp/${name}.lock`;
  const deadline = Date.now() + waitMs;
  for (;;) {
    try {
      mkdirSync(dir);
      writeFileSync(`${dir}/pid`, String(process.pid));
      const release = () => {
        process.off("exit", release);
        rmSync(dir, { recursive: true, force: true });
      };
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
