// The end-to-end environment: one display and one test service per run (queued across
// runs that share a network, since the service port is fixed), and any number of clients.
import { readlinkSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { after, before, describe } from "node:test";
import os from "node:os";
import path from "node:path";
import { launchClient, requireClientBinary, type LaunchOptions, type TarvelloClient } from "./client.ts";
import { startDisplay, type Display } from "./display.ts";
import { acquireLock } from "./lock.ts";
import { servicePort, startTestService, type TestService } from "./service.ts";

export type { LaunchOptions, TarvelloClient, WindowState } from "./client.ts";
export { imageStats, meanLuminance } from "./png.ts";
export { click, drag, hold, press, pressInNewestWindow, type, wheel } from "./input.ts";
export { clickIn, fillIn, goTo, inPage, messageShown, pollPage, reloadPage, runInPage, setWindowSize, until, untilInPage, waitInPage } from "./page.ts";
export { accounts, recordedSockets, serviceCall, serviceToken, signIn, socketFault, type Account, type RecordedSocket } from "./accounts.ts";
export { clickTrayMenu, hasDbusmock, startTrayWatcher, type TrayWatcher } from "./tray.ts";

export interface E2eEnvironment {
  display: Display;
  service: TestService;
  /** Starts a client; it is stopped with the environment if the test does not stop it. */
  launchClient(args?: string[], options?: LaunchOptions): Promise<TarvelloClient>;
  stop(): Promise<void>;
}

/**
 * The network namespace this run is in: runs in separate namespaces (tests/e2e/isolated.sh, see the
 * README) each have their own loopback, so they need not wait for one another's port.
 */
function networkNamespace(): string {
  try {
    return readlinkSync("/proc/self/ns/net").replace(/\D/g, "");
  } catch {
    return "shared";
  }
}

export async function startE2eEnvironment(): Promise<E2eEnvironment> {
  requireClientBinary();
  const release = await acquireLock(`tarvello-e2e-${servicePort}-${networkNamespace()}`, 10 * 60_000);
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
      // The client's members are getters that follow a relaunch: keep the object, swap its stop.
      client.stop = async () => {
        clients.delete(client);
        await stopClient();
      };
      return client;
    },
    stop,
  };
}

export interface ClientSuite {
  /** The run's environment; valid inside the suite's tests and hooks. */
  readonly environment: E2eEnvironment;
  /** The client launched for the suite; valid inside the suite's tests and hooks. */
  readonly client: TarvelloClient;
}

export interface ClientsSuite {
  /** The run's environment; valid inside the suite's tests and hooks. */
  readonly environment: E2eEnvironment;
  /** The suite's clients, in the order of their options; valid inside its tests and hooks. */
  readonly clients: readonly TarvelloClient[];
}

export interface ClientSuiteOptions {
  /** The client's command-line arguments. */
  args?: string[];
  launch?: LaunchOptions;
}

/**
 * A suite with one environment and one client, started before its first test and stopped
 * after its last. The body's own `before` hooks run once the client is up.
 */
export function describeWithClient(name: string, options: ClientSuiteOptions, body: (suite: ClientSuite) => void): void {
  describeWithClients(name, [options], (suite) =>
    body({
      get environment() {
        return suite.environment;
      },
      get client() {
        return suite.clients[0];
      },
    }),
  );
}

/**
 * A suite with one environment and several clients at once, each with its own folders and
 * session bus (so none hands its start over to another), started together before the first
 * test and stopped after the last. The body's own `before` hooks run once all are up.
 */
export function describeWithClients(name: string, options: readonly ClientSuiteOptions[], body: (suite: ClientsSuite) => void): void {
  describe(name, () => {
    let environment: E2eEnvironment | undefined;
    let clients: TarvelloClient[] | undefined;
    const suite: ClientsSuite = {
      get environment() {
        if (!environment) throw new Error("the environment is not started yet; use it inside a test or hook");
        return environment;
      },
      get clients() {
        if (!clients) throw new Error("the clients are not launched yet; use them inside a test or hook");
        return clients;
      },
    };
    before(async () => {
      const started = await startE2eEnvironment();
      environment = started;
      clients = await Promise.all(options.map((each) => started.launchClient(each.args, each.launch)));
    });
    after(async () => {
      await environment?.stop();
    });
    body(suite);
  });
}
