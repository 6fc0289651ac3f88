// A private X display (Xvfb) with a window manager, so the client's frameless window is
// mapped, focused and sized as on a desktop.
import { existsSync, readFileSync } from "node:fs";
import { connect } from "node:net";
import { delay, startProcess, withTimeout, type Managed } from "./processes.ts";

export interface Display {
  /** The DISPLAY value, ":N". */
  name: string;
  stop(): Promise<void>;
}

function canConnect(socketPath: string): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(socketPath);
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

async function waitUntil(check: () => Promise<boolean>, ended: Promise<unknown>, ms: number, what: string): Promise<boolean> {
  let over = false;
  void ended.then(() => (over = true));
  return withTimeout(
    (async () => {
      while (!over) {
        if (await check()) return true;
        await delay(50);
      }
      return false;
    })(),
    ms,
    what,
  );
}

function lockHolder(number: number): number | null {
  try {
    return Number(readFileSync(`/tmp/.X${number}-lock`, "utf8").trim());
  } catch {
    return null;
  }
}

async function startXvfb(): Promise<{ number: number; server: Managed }> {
  // Several runs (and other users of Xvfb) may share the machine: take the first number
  // whose lock file is free, and move on if another server wins the race for it.
  for (let number = 90; number < 190; number++) {
    if (existsSync(`/tmp/.X${number}-lock`) || existsSync(`/tmp/.X11-unix/X${number}`)) continue;
    // -noreset: by default the server resets when its last client leaves, and the probes below
    // are such clients; a window manager connecting during that reset finds no display.
    const server = startProcess("Xvfb", "Xvfb", [`:${number}`, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"]);
    const ready = await waitUntil(() => canConnect(`/tmp/.X11-unix/X${number}`), server.exited, 15_000, "Xvfb");
    // The socket answers for whichever server won the number; the lock file names the winner.
    if (ready && lockHolder(number) === server.child.pid) return { number, server };
    await server.stop();
  }
  throw new Error("no free X display number between :90 and :189");
}

async function windowManagerRunning(display: string): Promise<boolean> {
  const probe = startProcess("xprop", "xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], {
    env: { ...process.env, DISPLAY: display },
  });
  const code = await probe.exited;
  await probe.stop();
  return code === 0 && /window id/.test(probe.output());
}

export async function startDisplay(home: string): Promise<Display> {
  const { number, server } = await startXvfb();
  const name = `:${number}`;
  const openbox = startProcess("openbox", "openbox", ["--sm-disable"], {
    env: { ...process.env, DISPLAY: name, HOME: home },
  });
  try {
    const ready = await waitUntil(() => windowManagerRunning(name), openbox.exited, 15_000, "openbox");
    if (!ready) throw new Error(`openbox ended early:\n${openbox.output()}`);
  } catch (error) {
    await openbox.stop();
    await server.stop();
    throw error;
  }
  return {
    name,
    async stop() {
      await openbox.stop();
      await server.stop();
    },
  };
}
