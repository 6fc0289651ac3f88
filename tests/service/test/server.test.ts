import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { fileURLToPath } from "node:url";
import { describe, it } from "node:test";
import { useService } from "./helpers.ts";

const service = useService();

describe("health probe and CORS", () => {
  it("answers the health probe with the page origin allowed", async () => {
    const res = await fetch(`${service().url}/api/v1/health`, { headers: { origin: "app://localhost" } });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("access-control-allow-origin"), "app://localhost");
    assert.deepEqual(await res.json(), { status: "ok" });
  });

  it("answers a pre-flight with the methods and headers the page sends", async () => {
    const res = await fetch(`${service().url}/api/v1/health`, {
      method: "OPTIONS",
      headers: { origin: "app://localhost", "access-control-request-method": "GET" },
    });
    assert.equal(res.status, 204);
    assert.match(res.headers.get("access-control-allow-headers") ?? "", /authorization/);
    assert.match(res.headers.get("access-control-allow-headers") ?? "", /range/);
  });

  it("marks every answer as varying by origin, so a cached plain read never serves a CORS read", async () => {
    for (const headers of [{}, { origin: "https://elsewhere.example" }, { origin: "app://localhost" }] as Record<string, string>[]) {
      const res = await fetch(`${service().url}/media/art/album-alb-02.png`, { headers });
      assert.equal(res.headers.get("vary"), "Origin", JSON.stringify(headers));
      await res.arrayBuffer();
    }
  });

  it("grants no CORS to a foreign origin", async () => {
    const res = await fetch(`${service().url}/api/v1/health`, { headers: { origin: "https://elsewhere.example" } });
    assert.equal(res.headers.get("access-control-allow-origin"), null);
  });

  it("answers unknown paths and methods with an error body", async () => {
    const cases: [string, string, number][] = [
      ["GET", "/api/v1/nothing-here", 404],
      ["DELETE", "/api/v1/health", 405],
    ];
    for (const [method, path, status] of cases) {
      const res = await fetch(`${service().url}${path}`, { method });
      assert.equal(res.status, status, `${method} ${path}`);
      const body = (await res.json()) as { error: { code: string } };
      assert.equal(typeof body.error.code, "string");
    }
  });
});

describe("entry point", () => {
  it("prints one ready line on a free port and stops on SIGTERM", async () => {
    const start = fileURLToPath(new URL("../start.mjs", import.meta.url));
    const child = spawn(process.execPath, [start, "--port", "0"], { cwd: "/", stdio: ["ignore", "pipe", "inherit"] });
    const [chunk] = (await once(child.stdout, "data")) as [Buffer];
    const line = chunk.toString();
    const match = /^tarvello test service ready on http:\/\/127\.0\.0\.1:(\d+)\n$/.exec(line);
    assert.ok(match, `unexpected ready line ${JSON.stringify(line)}`);
    const res = await fetch(`http://127.0.0.1:${match[1]}/api/v1/health`);
    assert.equal(res.status, 200);
    child.kill("SIGTERM");
    const [code] = await once(child, "exit");
    assert.equal(code, 0);
  });
});
