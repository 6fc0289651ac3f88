import { describe, expect, it } from "vitest";
import { createFakeBridge } from "@/testing/bridge";
import { invokeCommand } from "./commands";

describe("invokeCommand", () => {
  it("sends one argument object, empty when the command takes none", async () => {
    const bridge = createFakeBridge({ auth_logout: () => null, auth_login: () => null });
    await invokeCommand("auth_logout");
    await invokeCommand("auth_login", { email: "e", password: "p" });
    expect(bridge.calls).toEqual([
      { cmd: "auth_logout", args: {} },
      { cmd: "auth_login", args: { email: "e", password: "p" } },
    ]);
  });

  const original = new Error("kept");
  it.each([
    ["the host's sentence", "Connection lost. Check your network and try again.", "Connection lost. Check your network and try again."],
    ["an empty string", "", "Something went wrong. Try again."],
    ["an object that is not an error", { code: "x" }, "Something went wrong. Try again."],
    ["nothing", undefined, "Something went wrong. Try again."],
  ])("turns a rejection with %s into an error", async (_, reason, message) => {
    createFakeBridge({
      cmd: () => {
        throw reason;
      },
    });
    await expect(invokeCommand("cmd")).rejects.toThrow(new Error(message));
  });

  it("rethrows an error object unchanged", async () => {
    createFakeBridge({
      cmd: () => {
        throw original;
      },
    });
    await expect(invokeCommand("cmd")).rejects.toBe(original);
  });
});
