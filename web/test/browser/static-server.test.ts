import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { apiStandInPath, serveStatic, type StaticServer } from "./static-server";

// A stand-in for the test service that answers each connection's first request and cuts the
// connection on any later one before answering, as a service does whose keep-alive time runs
// out as the next request comes; `cutFirst` cuts every request, as a service that fails does.
async function cuttingService({ cutFirst = false } = {}) {
  const seen: string[] = [];
  let arrived = 0;
  const requestsOn = new WeakMap<object, number>();
  const server: Server = createServer((request: IncomingMessage, response) => {
    arrived += 1;
    const count = (requestsOn.get(request.socket) ?? 0) + 1;
    requestsOn.set(request.socket, count);
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      if (cutFirst || count > 1) {
        request.socket.destroy();
        return;
      }
      seen.push(`${request.method} ${request.url} ${Buffer.concat(chunks).toString()}`);
      response.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify({ ok: true }));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const close = () =>
    new Promise<void>((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    });
  return { url, seen, arrived: () => arrived, close };
}

const cleanups: (() => Promise<void>)[] = [];
afterEach(async () => {
  vi.restoreAllMocks();
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

async function pageServerFor(serviceUrl: string): Promise<StaticServer> {
  const root = await mkdtemp(path.join(tmpdir(), "tarvello-static-"));
  cleanups.push(() => rm(root, { recursive: true, force: true }));
  const server = await serveStatic(root, serviceUrl);
  cleanups.push(() => server.close());
  return server;
}

describe("the page server's stand-in for the host's api scheme", () => {
  // What the host's HTTP client (curl) does for a connection it kept: the request goes again on a
  // fresh one when the kept one dies before any byte of the answer came, whatever its method.
  it.each([
    { method: "GET", body: undefined },
    { method: "POST", body: '{"name":"Mix"}' },
  ])("sends a $method again on a fresh connection when the kept one dies before the answer", async ({ method, body }) => {
    const service = await cuttingService();
    cleanups.push(service.close);
    const server = await pageServerFor(service.url);
    const send = () => fetch(`${server.url}${apiStandInPath}/api/v1/thing`, { method, body });

    expect((await send()).status).toBe(200);
    const again = await send();
    expect(again.status).toBe(200);
    expect(await again.json()).toEqual({ ok: true });
    expect(service.seen).toEqual([`${method} /api/v1/thing ${body ?? ""}`, `${method} /api/v1/thing ${body ?? ""}`]);
    expect(service.arrived()).toBe(3);
  });

  it("answers a failure on a fresh connection as the host's proxy does, once, and says which request met what", async () => {
    const service = await cuttingService({ cutFirst: true });
    cleanups.push(service.close);
    const server = await pageServerFor(service.url);
    const written: string[] = [];
    vi.spyOn(process.stderr, "write").mockImplementation((text) => {
      written.push(String(text));
      return true;
    });

    const answer = await fetch(`${server.url}${apiStandInPath}/api/v1/thing?a=1`, { method: "DELETE" });
    expect(answer.status).toBe(502);
    expect(answer.headers.get("x-tarvello-transport-error")).toBe("1");
    expect(service.arrived()).toBe(1);
    expect(written).toEqual([`page server: DELETE ${service.url}/api/v1/thing?a=1 failed: Error: socket hang up\n`]);
  });
});
