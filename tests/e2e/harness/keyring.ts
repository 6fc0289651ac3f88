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

// Whether the "login" collection is on the bus. Asked only once the name has its owner: a call
// to a name nobody owns has the bus start the system's own, locked keyring in its place.
async function loginCollectionShows(env: NodeJS.ProcessEnv): Promise<boolean> {
  try {
    const { stdout } = await run("gdbus", ["introspect", "--session", "--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets/collection"], { env });
    return stdout.includes("node login");
  } catch {
    return false;
  }
}

/**
 * Starts the keyring on the bus of `env` and resolves once it owns org.freedesktop.secrets and
 * its unlocked "login" collection is there (the name comes first).
 */
export async function startKeyring(env: NodeJS.ProcessEnv, ms = 15_000): Promise<Managed> {
  // --unlock reads the login keyring's password from stdin and creates that keyring unlocked.
  const keyring = startProcess("gnome-keyring-daemon", "gnome-keyring-daemon", ["--foreground", "--replace", "--unlock", "--components=secrets"], {
    env,
    stdio: ["pipe", "pipe", "pipe"],
  });
  keyring.child.stdin?.end("e2e-keyring-password");
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if ((await secretServiceRuns(env)) && (await loginCollectionShows(env))) return keyring;
    await delay(100);
  }
  await keyring.stop();
  throw new Error(`gnome-keyring-daemon did not appear on the session bus with its login keyring within ${ms} ms\n${keyring.output()}`);
}
