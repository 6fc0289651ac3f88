import { afterEach, describe, expect, it } from "vitest";
import { createFakeBridge, type FakeBridge } from "@/testing/bridge";
import { noHostMessage } from "./bridge";
import * as shell from "./shell";

let bridge: FakeBridge | undefined;

afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
});

describe("shell commands", () => {
  it.each([
    { call: () => shell.minimizeWindow(), cmd: "plugin:window|minimize", args: undefined },
    { call: () => shell.toggleMaximizeWindow(), cmd: "plugin:window|toggle_maximize", args: undefined },
    { call: () => shell.closeWindow(), cmd: "plugin:window|close", args: undefined },
    { call: () => shell.startDraggingWindow(), cmd: "plugin:window|start_dragging", args: undefined },
    { call: () => shell.setWindowFullscreen(true), cmd: "plugin:window|set_fullscreen", args: { value: true } },
    {
      call: () => shell.setWindowSize({ width: 360, height: 120 }),
      cmd: "plugin:window|set_size",
      args: { size: { width: 360, height: 120 } },
    },
    { call: () => shell.setWindowMinSize(null), cmd: "plugin:window|set_min_size", args: { size: null } },
    {
      call: () => shell.setWindowPosition({ x: -5, y: 10 }),
      cmd: "plugin:window|set_position",
      args: { position: { x: -5, y: 10 } },
    },
    { call: () => shell.openUrl("https://discord.com/x"), cmd: "plugin:opener|open_url", args: { url: "https://discord.com/x" } },
    {
      call: () => shell.requestNotificationPermission(),
      cmd: "plugin:notification|request_permission",
      args: undefined,
      answer: "granted",
    },
  ])("sends $cmd with its arguments", async ({ call, cmd, args, answer = null }: { call: () => Promise<unknown>; cmd: string; args: unknown; answer?: unknown }) => {
    bridge = createFakeBridge({ [cmd]: () => answer });
    await call();
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it("answers the host's window state unchanged", async () => {
    const monitor = {
      name: "X",
      position: { x: 0, y: 0 },
      size: { width: 1920, height: 1080 },
      workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } },
      scaleFactor: 1,
    };
    bridge = createFakeBridge({
      "plugin:window|is_maximized": () => true,
      "plugin:window|current_monitor": () => monitor,
    });
    await expect(shell.isWindowMaximized()).resolves.toBe(true);
    await expect(shell.currentMonitor()).resolves.toEqual(monitor);
  });

  it("passes on the host's refusal", async () => {
    bridge = createFakeBridge({
      "plugin:opener|open_url": () => {
        throw "The URL is not allowed: only https addresses can be opened.";
      },
    });
    await expect(shell.openUrl("http://discord.com/")).rejects.toBe(
      "The URL is not allowed: only https addresses can be opened.",
    );
  });

  it("rejects outside the desktop host", async () => {
    await expect(shell.minimizeWindow()).rejects.toBe(noHostMessage);
  });
});
