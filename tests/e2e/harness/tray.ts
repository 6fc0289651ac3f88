// The desktop panel's side of the tray for tests: a StatusNotifier watcher on a client's bus
// that the client's tray item registers with, and clicks on the item's menu entries sent the
// way a panel sends them (a dbusmenu "clicked" event for the entry's id).
import { execFile, spawnSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { delay, startProcess, type Managed } from "./processes.ts";

const run = promisify(execFile);

/** Whether python-dbusmock, which stands in for the panel, is installed. */
export const hasDbusmock = spawnSync("/usr/bin/python3", ["-c", "import dbusmock"]).status === 0;

interface TrayTarget {
  root: string;
  env: NodeJS.ProcessEnv;
}

export interface TrayWatcher extends Managed {
  /** The bus name the client's tray item registered under. */
  itemName: string;
}

/**
 * A desktop panel's StatusNotifier watcher on the client's bus; resolves once the client's tray
 * item has registered with it, so that the client knows its icon is shown.
 */
export async function startTrayWatcher(client: TrayTarget): Promise<TrayWatcher> {
  const log = path.join(client.root, "watcher.log");
  const template = path.join(import.meta.dirname, "status_notifier_watcher.py");
  const watcher = startProcess("status notifier watcher", "/usr/bin/python3", ["-m", "dbusmock", "--session", "-t", template, "-l", log], {
    env: client.env,
  });
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    const registered = /RegisterStatusNotifierItem "?([\w.-]+)/.exec(await readFile(log, "utf8").catch(() => ""));
    if (registered) return Object.assign(watcher, { itemName: registered[1] });
    await delay(50);
  }
  await watcher.stop();
  throw new Error(`the tray item did not register with the watcher\n${watcher.output()}`);
}

// Reads the item's menu layout and sends "clicked" to the entry with this label, as a panel
// does when the user picks it; prints the entry's id.
const clickEntry = `
import sys, time, dbus
bus = dbus.SessionBus()
menu = dbus.Interface(bus.get_object(sys.argv[1], "/MenuBar"), "com.canonical.dbusmenu")
_, (_, _, children) = menu.GetLayout(0, -1, ["label"])
for child in children:
    entry_id, properties, _ = child
    if properties.get("label") == sys.argv[2]:
        menu.Event(entry_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(int(time.time())))
        print(int(entry_id))
        sys.exit(0)
sys.exit("no menu entry labelled " + sys.argv[2])
`;

/** Picks the tray menu's entry with this label over D-Bus; answers the entry's id. */
export async function clickTrayMenu(client: TrayTarget, watcher: TrayWatcher, label: string): Promise<number> {
  const { stdout } = await run("/usr/bin/python3", ["-c", clickEntry, watcher.itemName, label], { env: client.env, timeout: 10_000 });
  return Number(stdout.trim());
}
