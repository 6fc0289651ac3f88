// A Secret Service (gnome-keyring-daemon) on a client's private session bus, with an unlocked
// "login" keyring kept in that client's own folders, for tests that need the credential store.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { delay, startProcess, type Managed } from "./processes.ts";

const run = promisify(execFile);

async function secretServiceRuns(env: NodeJS.ProcessEnv): Promise<boolean> {
  try {
    const { stdout } = await run(
      "dbus-send",
      ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
      { env },
    );
    return stdout.includes("boolean true");
  } catch {
    return false;
  }
}

/** Starts the keyring on the bus of `env` and resolves once it owns org.freedesktop.secrets. */
export async function startKeyring(env: NodeJS.ProcessEnv, ms = 15_000): Promise<Managed> {
  // --unlock reads the login keyring's password from stdin and creates that keyring unlocked.
  const keyring = startProcess("gnome-keyring-daemon", "gnome-keyring-daemon", ["--foreground", "--replace", "--unlock", "--components=secrets"], {
    env,
    stdio: ["pipe", "pipe", "pipe"],
  });
  keyring.child.stdin?.end("e2e-keyring-password");
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if (await secretServiceRuns(env)) return keyring;
    await delay(100);
  }
  await keyring.stop();
  throw new Error(`gnome-keyring-daemon did not appear on the session bus within ${ms} ms\n${keyring.output()}`);
}
