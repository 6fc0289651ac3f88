// The end-to-end environment: one display and one test service per run (queued across
// runs on the machine, since the service port is fixed), and any number of clients.
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { launchClient, requireClientBinary, type LaunchOptions, type TarvelloClient } from "./client.ts";
import { startDisplay, type Display } from "./display.ts";
import { acquireLock } from "./lock.ts";
import { servicePort, startTestService, type TestService } from "./service.ts";

export type { LaunchOptions, TarvelloClient, WindowState } from "./client.ts";
export { imageStats } from "./png.ts";

export interface E2eEnvironment {
  display: Display;
  service: TestService;
  /** Starts a client; it is stopped with the environment if the test does not stop it. */
  launchClient(args?: string[], options?: LaunchOptions): Promise<TarvelloClient>;
  stop(): Promise<void>;
}

export async function startE2eEnvironment(): Promise<E2eEnvironment> {
  requireClientBinary();
  const release = await acquireLock(`tarvello-e2e-${servicePort}`, 10 * 60_000);
  const home = await mkdtemp(path.join(os.tmpdir(), "tarvello-wm-"));
  const clients = new Set<TarvelloClient>();
  let display: Display | undefined;
  let service: TestService | undefined;
  const stop = async () => {
    await Promise.all([...clients].map((client) => client.stop()));
    await service?.stop();
    await display?.stop();
    await rm(home, { recursive: true, force: true });
    release();
  };
  try {
    display = await startDisplay(home);
    service = await startTestService();
  } catch (error) {
    await stop();
    throw error;
  }
  const shown = display;
  return {
    display: shown,
    service,
    async launchClient(args, options) {
      const client = await launchClient(shown.name, args, options);
      clients.add(client);
      const stopClient = client.stop;
      return {
        ...client,
        async stop() {
          clients.delete(client);
          await stopClient();
        },
      };
    },
    stop,
  };
}
