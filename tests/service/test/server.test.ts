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

  // An answer that grants the page's origin varies by it, so a cached plain read never serves a
  // CORS read; a picture is the same for everyone and grants "*", so one cached copy serves both.
  it("grants pictures to every origin without varying by it, and API answers by origin", async () => {
    const image = `/api/image/${Buffer.from("https://i.scdn.co/image/a").toString("base64url")}.webp?w=64`;
    const cases: [path: string, origin: string | null, allow: string | null, vary: string | null][] = [
      ["/media/art/album-alb-02.png", null, "*", null],
      ["/media/art/album-alb-02.png", "app://localhost", "*", null],
      ["/media/art/album-alb-02.png", "https://elsewhere.example", "*", null],
      [image, null, "*", null],
      [image, "app://localhost", "*", null],
      ["/api/v1/health", null, null, "Origin"],
      ["/api/v1/health", "app://localhost", "app://localhost", "Origin"],
      ["/api/v1/health", "https://elsewhere.example", null, "Origin"],
    ];
    for (const [path, origin, allow, vary] of cases) {
      const res = await fetch(`${service().url}${path}`, { headers: origin ? { origin } : {} });
      const what = `${path} from ${origin ?? "no origin"}`;
      assert.equal(res.status, 200, what);
      assert.equal(res.headers.get("access-control-allow-origin"), allow, what);
      assert.equal(res.headers.get("vary"), vary, what);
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
