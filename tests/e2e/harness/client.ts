// One running Tarvello client under test: its own home and XDG folders, its own session
// bus, the shared display and test service, and the control socket to drive it.
import { existsSync } from "node:fs";
import { chmod, mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startSessionBus, type SessionBus } from "./bus.ts";
import { ControlClient } from "./control.ts";
import { startKeyring } from "./keyring.ts";
import { delay, startProcess, withTimeout, type Managed } from "./processes.ts";

const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));

/** The executable under test: $TARVELLO_BIN (relative to the repository), else the test build. */
export function clientBinary(): string {
  return path.resolve(repoRoot, process.env.TARVELLO_BIN ?? "build/test/tarvello-desktop");
}

export function requireClientBinary(): string {
  const bin = clientBinary();
  if (!existsSync(bin)) {
    throw new Error(
      `the client executable ${bin} does not exist. Build the test configuration ` +
        "(cmake -S . -B build/test -DTARVELLO_TEST_HOOKS=ON -DTARVELLO_SERVICE_ORIGIN=http://127.0.0.1:47831 " +
        "... && cmake --build build/test) or point TARVELLO_BIN at it.",
    );
  }
  return bin;
}

export interface WindowState {
  visible: boolean;
  minimized: boolean;
  maximized: boolean;
  fullscreen: boolean;
  focused: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface TarvelloClient {
  pid: number;
  /** Date.now() right before the executable was started. */
  startedAt: number;
  /** The client's private folders: home/, data/, config/, cache/, runtime/. */
  root: string;
  env: NodeJS.ProcessEnv;
  /** Settles with the exit status once the client has ended by itself or been stopped. */
  exited: Promise<number | null>;
  /** Runs `script` as the body of an async function in the page; resolves with its result. */
  evalInPage(script: string): Promise<unknown>;
  screenshot(file: string): Promise<{ width: number; height: number }>;
  windowState(): Promise<WindowState>;
  secondInstances(): Promise<string[][]>;
  /** Starts the executable again in the same session; resolves with its exit status. */
  secondStart(args: string[], ms?: number): Promise<number | null>;
  /** Asks the client to quit and resolves with its exit status. */
  quit(ms?: number): Promise<number | null>;
  /**
   * Starts the executable again in the same folders, bus and keyring, as a user restarting the
   * app does. A client still running is ended first through the control socket, at once (the
   * page is not told, unlike a quit from the tray or the keyboard). The client's members then
   * refer to the new process.
   */
  relaunch(ms?: number): Promise<void>;
  /**
   * Starts the executable again in the same folders, bus and keyring without ending the running
   * one, as a user starting the app while it still quits does, and waits for that start's page.
   * The client's members then refer to the new process; `previousExited` settles with the
   * earlier one's exit status. The earlier one is left to end by itself (it is stopped with the
   * client at the latest).
   */
  startAgain(ms?: number): Promise<{ previousExited: Promise<number | null> }>;
  /** Ends the client and its bus, whatever their state, and removes its folders. */
  stop(): Promise<void>;
  output(): string;
}

const inheritedOut = ["WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"];

export interface PrivateSession {
  /** Holds home/, data/, config/, cache/ and runtime/. */
  root: string;
  /** The environment for processes of this session: its folders, the display and its bus. */
  env: NodeJS.ProcessEnv;
  /** Stops the bus and removes the folders. */
  stop(): Promise<void>;
}

/** Private folders and a private session bus for one desktop program under test. */
export async function startPrivateSession(display: string): Promise<PrivateSession> {
  const root = await mkdtemp(path.join(os.tmpdir(), "tarvello-e2e-"));
  let bus: SessionBus | undefined;
  const stop = async () => {
    await bus?.stop();
    await rm(root, { recursive: true, force: true });
  };
  try {
    const base = await privateEnvironment(root, display);
    bus = await startSessionBus(base);
    return { root, env: { ...base, DBUS_SESSION_BUS_ADDRESS: bus.address }, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

async function privateEnvironment(root: string, display: string): Promise<NodeJS.ProcessEnv> {
  const dirs = {
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    XDG_RUNTIME_DIR: path.join(root, "runtime"),
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true });
  await chmod(dirs.XDG_RUNTIME_DIR, 0o700);
  // Without a sound card the web view's audio output must go somewhere harmless.
  await writeFile(path.join(dirs.HOME, ".asoundrc"), "pcm.!default { type null }\nctl.!default { type null }\n");
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const name of inheritedOut) delete env[name];
  // GStreamer's automatic sink tries JACK before giving up on a server. JACK keeps one database
  // for every process of the user in /dev/shm, guarded by a lock in shared memory: a web process
  // ended while it held that lock (as a test's clean-up may end one) leaves every later audio
  // output of every run waiting on it for good. The clients here never ask JACK.
  const gstreamer = { GST_PLUGIN_FEATURE_RANK: "jackaudiosink:NONE" };
  return { ...env, ...dirs, ...gstreamer, DISPLAY: display, GDK_BACKEND: "x11", NO_AT_BRIDGE: "1" };
}

const pageOrigin = "app://localhost/";

async function waitForPage(control: ControlClient, ms: number): Promise<void> {
  const deadline = Date.now() + ms;
  let seen: unknown;
  while (Date.now() < deadline) {
    seen = await control.request("eval", { script: "return [location.href, document.readyState]" });
    if (Array.isArray(seen) && String(seen[0]).startsWith(pageOrigin) && seen[1] === "complete") return;
    await delay(50);
  }
  throw new Error(`the page did not finish loading from ${pageOrigin} within ${ms} ms (last seen ${JSON.stringify(seen)})`);
}

export interface LaunchOptions {
  /** Run a Secret Service (gnome-keyring, unlocked) on the client's bus, so it can keep a session. */
  keyring?: boolean;
  /** Extra environment for the executable (the benchmarks compare WebKit settings this way). */
  env?: NodeJS.ProcessEnv;
}

export async function launchClient(display: string, args: string[] = [], options: LaunchOptions = {}): Promise<TarvelloClient> {
  const bin = requireClientBinary();
  const session = await startPrivateSession(display);
  const { root, env } = session;
  let running: Running | undefined;
  const earlier: Running[] = [];
  let keyring: Managed | undefined;
  const stop = async () => {
    await running?.stop();
    for (const each of earlier) await each.stop();
    await keyring?.stop();
    await session.stop();
  };
  try {
    if (options.keyring) keyring = await startKeyring(env);
    running = await startInSession(bin, args, { ...env, ...options.env }, root);
  } catch (error) {
    await stop();
    throw error;
  }
  const current = () => running as Running;
  return {
    get pid() {
      return current().pid;
    },
    get startedAt() {
      return current().startedAt;
    },
    root,
    env,
    get exited() {
      return current().exited;
    },
    evalInPage: (script) => current().control.request("eval", { script }),
    screenshot: async (file) => (await current().control.request("screenshot", { path: file })) as { width: number; height: number },
    windowState: async () => (await current().control.request("window")) as WindowState,
    secondInstances: async () => (await current().control.request("second_instances")) as string[][],
    async secondStart(secondArgs, ms = 30_000) {
      // A second start that fails to hand over must not take the first one's socket.
      const secondEnv = { ...env, TARVELLO_TEST_CONTROL: path.join(root, "runtime", "second.sock") };
      const second = startProcess("second start", bin, secondArgs, { env: secondEnv });
      try {
        return await withTimeout(second.exited, ms, "the second start to exit");
      } finally {
        await second.stop();
      }
    },
    async quit(ms = 15_000) {
      await current().control.request("quit");
      return withTimeout(current().exited, ms, "the client to exit after quit");
    },
    async relaunch(ms = 15_000) {
      const previous = current();
      if (!previous.ended()) {
        await previous.control.request("quit").catch(() => undefined);
        await withTimeout(previous.exited, ms, "the client to exit before its relaunch");
      }
      await previous.stop();
      running = undefined;
      running = await startInSession(bin, args, { ...env, ...options.env }, root);
    },
    async startAgain(ms = 30_000) {
      const previous = current();
      earlier.push(previous);
      // The earlier process may still hold its socket's path, and removes it when it ends.
      const socketName = `control-${earlier.length}.sock`;
      running = await withTimeout(startInSession(bin, args, { ...env, ...options.env }, root, socketName), ms, "the new start's page");
      return { previousExited: previous.exited };
    },
    stop,
    output: () => current().output(),
  };
}

interface Running {
  pid: number;
  startedAt: number;
  exited: Promise<number | null>;
  control: ControlClient;
  ended(): boolean;
  output(): string;
  stop(): Promise<void>;
}

// Runs the executable in a session's folders and bus and waits until its page has loaded.
async function startInSession(bin: string, args: string[], env: NodeJS.ProcessEnv, root: string, socketName = "control.sock"): Promise<Running> {
  const socketPath = path.join(root, "runtime", socketName);
  await rm(socketPath, { force: true });
  const startedAt = Date.now();
  const running = startProcess("tarvello-desktop", bin, args, { env: { ...env, TARVELLO_TEST_CONTROL: socketPath } });
  let ended = false;
  void running.exited.then(() => (ended = true));
  let control: ControlClient | undefined;
  try {
    control = await ControlClient.connect(socketPath, 60_000, () => !ended).catch((error: Error) => {
      throw new Error(`${error.message}\nclient output:\n${running.output()}`);
    });
    // The socket is up as soon as the window exists, possibly before the page is loaded.
    await waitForPage(control, 30_000);
  } catch (error) {
    control?.close();
    await running.stop();
    throw error;
  }
  const connected = control;
  return {
    pid: running.child.pid ?? 0,
    startedAt,
    exited: running.exited,
    control: connected,
    ended: () => ended,
    output: () => running.output(),
    async stop() {
      connected.close();
      await running.stop();
    },
  };
}
