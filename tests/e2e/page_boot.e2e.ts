import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { clientBinary, startPrivateSession, type PrivateSession } from "./harness/client.ts";
import { ControlClient } from "./harness/control.ts";
import { startE2eEnvironment, type E2eEnvironment } from "./harness/index.ts";
import { startKeyring } from "./harness/keyring.ts";
import { delay, startProcess, withTimeout, type Managed } from "./harness/processes.ts";

const testAccount = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };

type Evaluate = (script: string) => Promise<unknown>;

interface PageView {
  path: string;
  heading: string | null;
  signedInLayout: boolean;
  alert: string | null;
}

// What the page shows: its path, the screen's heading, whether the signed-in layout is up,
// and the sign-in form's message.
const viewScript = `return {
  path: location.pathname + location.search,
  heading: document.querySelector("h1")?.textContent ?? null,
  signedInLayout: document.querySelector('[data-testid="app-layout"]') !== null,
  alert: document.querySelector('[role="alert"]')?.textContent || null,
};`;

/** The signed-in home screen with its greeting, which it shows once the home answer is in. */
const isHome = (v: PageView) =>
  v.path === "/home" && v.signedInLayout && v.alert === null && /^Good (morning|afternoon|evening|night)$/.test(v.heading ?? "");

/** Polls the page until `check` holds; answers the last view either way. */
async function waitForView(evaluate: Evaluate, check: (view: PageView) => boolean, ms = 20_000): Promise<PageView> {
  const deadline = Date.now() + ms;
  let view = (await evaluate(viewScript)) as PageView;
  while (!check(view) && Date.now() < deadline) {
    await delay(100);
    view = (await evaluate(viewScript)) as PageView;
  }
  return view;
}

interface RunningClient {
  process: Managed;
  control: ControlClient;
  evaluate: Evaluate;
}

// Starts the executable in the given session and connects to its control socket. The
// harness's launcher is not used: the keyring has to be on the bus before the client
// starts, or the client's first credential read has the bus start a locked one.
async function startClient(env: NodeJS.ProcessEnv, root: string, args: string[] = []): Promise<RunningClient> {
  const socket = path.join(root, "runtime", `control-${Date.now()}.sock`);
  const process = startProcess("tarvello-desktop", clientBinary(), args, { env: { ...env, TARVELLO_TEST_CONTROL: socket } });
  let ended = false;
  void process.exited.then(() => (ended = true));
  try {
    const control = await ControlClient.connect(socket, 60_000, () => !ended);
    return { process, control, evaluate: (script) => control.request("eval", { script }) };
  } catch (error) {
    await process.stop();
    throw new Error(`${(error as Error).message}\nclient output:\n${process.output()}`);
  }
}

describe("the page's start in the host", () => {
  let environment: E2eEnvironment;
  let session: PrivateSession;
  let keyring: Managed | undefined;
  let client: RunningClient | undefined;

  const stopClient = async () => {
    client?.control.close();
    await client?.process.stop();
    client = undefined;
  };

  /**
   * The running client with the test account signed in, as the cases before leave it; started
   * and signed in through the host here when one of them failed before that.
   */
  const signedInClient = async (): Promise<RunningClient> => {
    client ??= await startClient(session.env, session.root);
    const running = client;
    const bridge = async () => (await running.evaluate("return !!window.__TARVELLO_IPC__;")) === true;
    for (const deadline = Date.now() + 20_000; !(await bridge()) && Date.now() < deadline; ) await delay(100);
    const status = (await running.evaluate(`return await window.__TARVELLO_IPC__.invoke("auth_status", {});`)) as { signedIn: boolean };
    if (!status.signedIn) {
      await running.evaluate(`await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(testAccount)}); setTimeout(() => location.reload(), 0); return null;`);
      await waitForView(running.evaluate, isHome);
    }
    return running;
  };

  before(async () => {
    environment = await startE2eEnvironment();
    session = await startPrivateSession(environment.display.name);
    keyring = await startKeyring(session.env);
    client = await startClient(session.env, session.root);
  });

  after(async () => {
    await stopClient();
    await keyring?.stop();
    await session?.stop();
    await environment?.stop();
  });

  it("shows the sign-in screen on a fresh start", async () => {
    const view = await waitForView(client!.evaluate, (v) => v.heading === "Log in to Tarvello");
    assert.equal(view.heading, "Log in to Tarvello", `the page shows ${JSON.stringify(view)}`);
    assert.equal(view.path, "/login");
  });

  it("signs in with the test account and shows the signed-in layout at /home", async () => {
    await client!.evaluate(`
      const form = document.querySelector('input[name="email"]').form;
      form.querySelector('input[name="email"]').value = ${JSON.stringify(testAccount.email)};
      form.querySelector('input[name="password"]').value = ${JSON.stringify(testAccount.password)};
      form.requestSubmit();
      return null;`);
    const view = await waitForView(client!.evaluate, (v) => isHome(v) || v.alert !== null);
    assert.equal(view.alert, null, `auth_login was refused: ${view.alert}`);
    assert.ok(isHome(view), `the page shows ${JSON.stringify(view)}`);
  });

  it("opens signed in after a restart", async () => {
    await (await signedInClient()).control.request("quit");
    assert.equal(await withTimeout(client!.process.exited, 15_000, "the client to exit after quit"), 0);
    await stopClient();
    client = await startClient(session.env, session.root);
    const view = await waitForView(client.evaluate, isHome);
    assert.ok(isHome(view), `the page shows ${JSON.stringify(view)}`);
  });

  it("lands on the album route for a link handed over by a second start", async () => {
    await signedInClient();
    const second = startProcess("second start", clientBinary(), ["tarvello://album/alb-02"], {
      env: { ...session.env, TARVELLO_TEST_CONTROL: path.join(session.root, "runtime", "second.sock") },
    });
    try {
      assert.equal(await withTimeout(second.exited, 30_000, "the second start to exit"), 0);
    } finally {
      await second.stop();
    }
    const view = await waitForView(client!.evaluate, (v) => v.path === "/album/alb-02" && v.heading === "Harbor Lights");
    assert.deepEqual(view, { path: "/album/alb-02", heading: "Harbor Lights", signedInLayout: true, alert: null });
  });
});
