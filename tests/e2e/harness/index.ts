// The end-to-end environment: one display and one test service per run (queued across
// runs that share a network, since the service port is fixed), and any number of clients.
import { readlinkSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { after, afterEach, before, describe } from "node:test";
import os from "node:os";
import path from "node:path";
import { signedInShell } from "./accounts.ts";
import { launchClient, requireClientBinary, type LaunchOptions, type TarvelloClient } from "./client.ts";
import { clientReport, forgetReports, wasReported } from "./diagnostics.ts";
import { startDisplay, type Display } from "./display.ts";
import { acquireLock } from "./lock.ts";
import { inPage, reloadPage, untilInPage } from "./page.ts";
import { withTimeout } from "./processes.ts";
import { servicePort, startTestService, type TestService } from "./service.ts";

export type { LaunchOptions, TarvelloClient, WindowState } from "./client.ts";
export { imageStats, meanLuminance } from "./png.ts";
export { click, drag, hold, press, pressInNewestWindow, type, wheel } from "./input.ts";
export { clickIn, fillIn, goTo, inPage, messageShown, openPage, pageWaitMs, pollPage, reloadPage, runInPage, setWindowSize, until, untilInPage } from "./page.ts";
export { accounts, recordedSockets, serviceCall, serviceToken, signedInShell, signIn, signOut, socketFault, type Account, type RecordedSocket } from "./accounts.ts";
export { clientReport, failureShots, shotsFolder } from "./diagnostics.ts";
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

/** The clients of every environment started and not yet stopped, each with its environment's service. */
const running = new Map<TarvelloClient, TestService>();

export async function startE2eEnvironment(): Promise<E2eEnvironment> {
  requireClientBinary();
  const release = await acquireLock(`tarvello-e2e-${servicePort}-${networkNamespace()}`, 10 * 60_000);
  const home = await mkdtemp(path.join(os.tmpdir(), "tarvello-wm-"));
  const clients = new Set<TarvelloClient>();
  let display: Display | undefined;
  let service: TestService | undefined;
  const stop = async () => {
    for (const client of clients) running.delete(client);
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
  const started = service;
  return {
    display: shown,
    service: started,
    async launchClient(args, options) {
      const client = await launchClient(shown.name, args, options);
      clients.add(client);
      running.set(client, started);
      const stopClient = client.stop;
      // The client's members are getters that follow a relaunch: keep the object, swap its stop.
      client.stop = async () => {
        clients.delete(client);
        running.delete(client);
        await stopClient();
      };
      return client;
    },
    stop,
  };
}

// The host's answer on its session is quick, or the client is not in a state to go on from.
const recoveryReadMs = 10_000;

/**
 * Brings a client a failed case used back to where a case can start: the case's faults at the
 * service are cleared, and the page is loaded again (signed in again where the host keeps a
 * session); a client whose page does not come back, or whose process ended, is started again in
 * its folders. Reports the client first, unless a failed wait of the case already did.
 */
async function recoverClient(client: TarvelloClient, service: TestService, caseName: string, prepare?: (client: TarvelloClient) => Promise<unknown>): Promise<void> {
  if (!wasReported(client)) console.log(await clientReport(client, `the case "${caseName}" failed`));
  await fetch(new URL("/__test/faults", service.url), { method: "DELETE" }).catch(() => undefined);
  for (const action of [{ action: "refuse-tickets", count: 0 }, { action: "delay-handshake", ms: 0 }, { action: "skew", ms: 0 }, { action: "delay-pong", ms: null }, { action: "withhold-pong", on: false }]) {
    await fetch(new URL("/__test/ws", service.url), { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(action) }).catch(() => undefined);
  }
  const signedIn = () =>
    withTimeout(inPage<boolean>(client, `return (await window.__TARVELLO_IPC__?.invoke("auth_status", {}))?.signedIn === true;`), recoveryReadMs, "the host's session").catch(() => false);
  const settle = async () => {
    if (await signedIn()) await untilInPage(client, signedInShell, "the signed-in shell after the recovery");
  };
  try {
    await reloadPage(client);
    await settle();
    console.log(`--- the client was loaded again at ${await inPage<string>(client, "return location.href;")} for the next case`);
  } catch (error) {
    console.log(`--- the client did not come back (${String((error as Error)?.message ?? error).split("\n")[0]}); starting it again`);
    await client.relaunch();
    await settle();
  }
  // What the suite put in the page before its first case (a recorder, a tap), gone with the page.
  await prepare?.(client);
}

/**
 * After each case of the suite whose body calls it: when the case failed, every running client
 * is reported and brought back to a state the next case can start from (`recoverClient`), so a
 * failure is told once, by the case that failed, and not again by the cases after it. A suite
 * that puts something in the page before its first case gives `prepare`, which puts it there
 * again in the loaded page. `describeWithClient(s)` suites have it already.
 */
export function recoverAfterFailedCases(prepare?: (client: TarvelloClient) => Promise<unknown>): void {
  afterEach(async (context) => {
    // `passed` is read as the runner has it (Node 20.12 and later); it is not in every version's types.
    const failed = (context as { passed?: boolean }).passed === false;
    try {
      if (!failed) return;
      for (const [client, service] of running) {
        await recoverClient(client, service, context.name, prepare).catch((error: Error) => console.log(`--- the client could not be recovered: ${error.message}`));
      }
    } finally {
      forgetReports();
    }
  });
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
    recoverAfterFailedCases();
    body(suite);
  });
}
