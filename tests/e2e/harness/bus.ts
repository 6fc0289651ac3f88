// A private D-Bus session bus: the single-instance hand-over and the desktop services the
// client talks to stay inside the test.
import { startProcess, waitForLine } from "./processes.ts";

export interface SessionBus {
  address: string;
  stop(): Promise<void>;
}

export async function startSessionBus(env: NodeJS.ProcessEnv): Promise<SessionBus> {
  const daemon = startProcess("dbus-daemon", "dbus-daemon", ["--session", "--nofork", "--print-address=1"], { env });
  try {
    const address = (await waitForLine(daemon, /^unix:/, 10_000)).trim();
    return { address, stop: () => daemon.stop() };
  } catch (error) {
    await daemon.stop();
    throw error;
  }
}
