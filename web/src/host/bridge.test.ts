import { describe, expect, it } from "vitest";
import { z } from "zod";
import { createFakeBridge } from "@/testing/bridge";
import { invoke, isDesktopHost, listen, noHostMessage, unexpectedAnswerMessage } from "./bridge";

describe("invoke", () => {
  it.each([
    { name: "a string answer", handler: () => "1.15.4", expected: "1.15.4" },
    { name: "an object answer", handler: () => ({ ok: true, n: 2 }), expected: { ok: true, n: 2 } },
    { name: "a null answer", handler: () => null, expected: null },
    { name: "an answer given later", handler: () => Promise.resolve([1, 2]), expected: [1, 2] },
  ])("resolves with $name", async ({ handler, expected }) => {
    createFakeBridge({ some_command: handler });
    await expect(invoke("some_command")).resolves.toEqual(expected);
  });

  it.each([
    { name: "a message string", thrown: "Connection lost. Check your network and try again." },
    { name: "a command error object", thrown: { code: "io", message: "The disk is full." } },
  ])("rejects with the host's value unchanged: $name", async ({ thrown }) => {
    createFakeBridge({
      failing: () => {
        throw thrown;
      },
    });
    await expect(invoke("failing")).rejects.toEqual(thrown);
  });

  it.each([
    { name: "an answer of its shape", answer: { x: 3, y: 4 }, outcome: { resolves: { x: 3, y: 4 } } },
    { name: "an answer of its shape, with fields it drops", answer: { x: 3, y: 4, z: 5 }, outcome: { resolves: { x: 3, y: 4 } } },
    { name: "an answer missing a field", answer: { x: 3 }, outcome: { rejects: unexpectedAnswerMessage("position") } },
    { name: "no answer", answer: null, outcome: { rejects: unexpectedAnswerMessage("position") } },
  ])("parses $name with the caller's schema", async ({ answer, outcome }) => {
    createFakeBridge({ position: () => answer });
    const call = invoke("position", undefined, z.object({ x: z.number(), y: z.number() }));
    if ("resolves" in outcome) await expect(call).resolves.toEqual(outcome.resolves);
    else await expect(call).rejects.toBe(outcome.rejects);
  });

  it("hands the arguments to the host as given", async () => {
    const bridge = createFakeBridge({ offline_remove: () => null });
    await invoke("offline_remove", { fileName: "a.mp3" });
    expect(bridge.calls).toEqual([{ cmd: "offline_remove", args: { fileName: "a.mp3" } }]);
  });

  it("rejects instead of throwing when the bridge cannot send the call", async () => {
    const refusal = "The arguments of command x cannot be sent.";
    window.__TARVELLO_IPC__ = {
      invoke: () => {
        throw refusal;
      },
      on: () => () => undefined,
    };
    try {
      const call = invoke("x", { deep: [] });
      await expect(call).rejects.toBe(refusal);
    } finally {
      delete window.__TARVELLO_IPC__;
    }
  });

  it("rejects with a message and reports no host when the bridge is missing", async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(invoke("auth_status")).rejects.toBe(noHostMessage);
    createFakeBridge();
    expect(isDesktopHost()).toBe(true);
  });
});

describe("listen", () => {
  it("delivers each event only to the listeners of its name", async () => {
    const bridge = createFakeBridge();
    const navigate: unknown[] = [];
    const quit: unknown[] = [];
    await listen("tarvello://navigate", z.unknown(), (p) => navigate.push(p));
    await listen("tarvello://before-quit", z.unknown(), (p) => quit.push(p));

    bridge.emit("tarvello://navigate", "/album/1");
    bridge.emit("tarvello://before-quit", null);
    bridge.emit("offline://progress", { trackId: "t" });

    expect(navigate).toEqual(["/album/1"]);
    expect(quit).toEqual([null]);
  });

  it("hands on only the payloads its schema accepts, parsed", async () => {
    const bridge = createFakeBridge();
    const seen: unknown[] = [];
    await listen("offline://progress", z.object({ trackId: z.string() }), (p) => seen.push(p));
    for (const payload of [{ trackId: "t1", extra: 1 }, { trackId: 7 }, null, "t2", { trackId: "t3" }]) {
      bridge.emit("offline://progress", payload);
    }
    expect(seen).toEqual([{ trackId: "t1" }, { trackId: "t3" }]);
  });

  it("subscribes at the host, and the remover stops delivery and unsubscribes", async () => {
    const bridge = createFakeBridge();
    const seen: unknown[] = [];
    const unlisten = await listen("tarvello://navigate", z.unknown(), (p) => seen.push(p));
    bridge.emit("tarvello://navigate", "/a");
    unlisten();
    unlisten();
    bridge.emit("tarvello://navigate", "/b");
    await Promise.resolve();

    expect(seen).toEqual(["/a"]);
    expect(bridge.calls).toEqual([
      { cmd: "plugin:event|listen", args: { event: "tarvello://navigate" } },
      { cmd: "plugin:event|unlisten", args: { event: "tarvello://navigate" } },
    ]);
  });

  it("keeps the host subscription while another listener of the same event remains", async () => {
    const bridge = createFakeBridge();
    const first: unknown[] = [];
    const second: unknown[] = [];
    const removeFirst = await listen("tarvello://media-command", z.unknown(), (p) => first.push(p));
    const removeSecond = await listen("tarvello://media-command", z.unknown(), (p) => second.push(p));

    removeFirst();
    bridge.emit("tarvello://media-command", { action: "toggle" });
    const unlistens = () => bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten").length;
    expect(unlistens()).toBe(0);
    expect(second).toEqual([{ action: "toggle" }]);
    expect(first).toEqual([]);

    removeSecond();
    expect(unlistens()).toBe(1);
  });

  it("registers nothing when the host refuses the subscription", async () => {
    const bridge = createFakeBridge({
      "plugin:event|listen": () => {
        throw "event not allowed";
      },
    });
    await expect(listen("tarvello://navigate", z.unknown(), () => undefined)).rejects.toBe("event not allowed");
    expect(bridge.listenerCount("tarvello://navigate")).toBe(0);
  });

  it("does not miss an event the host sends while the subscription is being confirmed", async () => {
    const seen: unknown[] = [];
    const bridge = createFakeBridge({
      "plugin:event|listen": () => {
        bridge.emit("tarvello://navigate", "/early");
        return null;
      },
    });
    await listen("tarvello://navigate", z.unknown(), (p) => seen.push(p));
    expect(seen).toEqual(["/early"]);
  });
});
