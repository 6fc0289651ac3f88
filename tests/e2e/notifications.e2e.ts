// The page's desktop notifications reach the desktop's notification service: the web view asks
// the host for permission, the host grants it to the page's own origin, and the notification
// arrives on the session bus.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, it } from "node:test";
import { describeWithClient, untilInPage } from "./harness/index.ts";
import { delay, startProcess, type Managed } from "./harness/processes.ts";

const hasDbusmock = spawnSync("/usr/bin/python3", ["-c", "import dbusmock"]).status === 0;

describeWithClient("desktop notifications from the page", {}, (suite) => {
  let server: Managed | undefined;
  after(async () => {
    await server?.stop();
  });

  it("shows a notification through the notification service on the client's bus", { skip: !hasDbusmock && "python3-dbusmock is missing" }, async () => {
    const { client } = suite;
    const log = path.join(client.root, "notifications.log");
    // A stand-in notification server: python-dbusmock's notification daemon, logging each call.
    server = startProcess("notification server", "/usr/bin/python3", ["-m", "dbusmock", "--session", "-t", "notification_daemon", "-l", log], {
      env: client.env,
    });
    // The shell answers true once the stand-in server owns its name on the bus.
    await untilInPage(client, 'await window.__TARVELLO_IPC__.invoke("plugin:notification|is_permission_granted")', "the notification service");
    const answer = await client.evalInPage(`
      const before = Notification.permission;
      const permission = before === "default" ? await Notification.requestPermission() : before;
      if (permission !== "granted") return before + "/" + permission + " at " + location.href;
      new Notification("Spotify connected", { body: "Pick the playlists you want to import." });
      return "shown";
    `);
    assert.equal(answer, "shown");
    const deadline = Date.now() + 15_000;
    let calls = "";
    while (Date.now() < deadline) {
      calls = await readFile(log, "utf8").catch(() => "");
      if (calls.includes("Notify")) break;
      await delay(100);
    }
    assert.match(calls, /Notify .*Spotify connected.*Pick the playlists you want to import\./);
  });
});
