import assert from "node:assert/strict";
import { request } from "node:http";
import { describe, it } from "node:test";
import { rawGet, useService } from "./helpers.ts";

const service = useService();
const health = () => `${service().url}/api/v1/health`;

function errorCode(body: Buffer): string | undefined {
  try {
    return (JSON.parse(body.toString()) as { error?: { code?: string } }).error?.code;
  } catch {
    return undefined;
  }
}

describe("faults named by the request header", () => {
  const cases: { fault: string; status: number; code?: string; check?: (a: Awaited<ReturnType<typeof rawGet>>) => void }[] = [
    { fault: "unauthorized", status: 401, code: "unauthenticated" },
    { fault: "server-error", status: 500, code: "internal_error" },
    { fault: "server-error=502", status: 502, code: "internal_error" },
    { fault: "server-error-empty", status: 503, check: (a) => assert.equal(a.body.length, 0) },
    {
      fault: "retry-after=7",
      status: 429,
      code: "rate_limited",
      check: (a) => assert.equal(a.headers["retry-after"], "7"),
    },
    {
      fault: "wrong-shape",
      status: 200,
      check: (a) => assert.deepEqual(JSON.parse(a.body.toString()), [{ unexpected: true }]),
    },
    {
      fault: "not-json",
      status: 200,
      check: (a) => assert.throws(() => JSON.parse(a.body.toString())),
    },
    { fault: "no-content", status: 204, check: (a) => assert.equal(a.body.length, 0) },
    {
      fault: "drop",
      status: 200,
      check: (a) => {
        assert.ok(a.error, "the connection should be cut");
        assert.ok(a.body.length < Number(a.headers["content-length"]));
      },
    },
  ];
  for (const c of cases) {
    it(c.fault, async () => {
      const answer = await rawGet(health(), { "x-test-fault": c.fault });
      assert.equal(answer.status, c.status);
      if (c.code) assert.equal(errorCode(answer.body), c.code);
      c.check?.(answer);
    });
  }

  it("slow delays the normal answer", async () => {
    const started = Date.now();
    const answer = await rawGet(health(), { "x-test-fault": "slow=300" });
    assert.equal(answer.status, 200);
    assert.ok(Date.now() - started >= 290);
  });

  it("ignores an unknown fault name", async () => {
    assert.equal((await rawGet(health(), { "x-test-fault": "bogus" })).status, 200);
  });
});

describe("fault rules of the control endpoint", () => {
  const post = (body: unknown) =>
    fetch(`${service().url}/__test/faults`, { method: "POST", body: JSON.stringify(body), headers: { "content-type": "application/json" } });

  it("answers a rule for as many matching requests as it names, then the normal answer", async () => {
    assert.equal((await post({ mode: "unauthorized", path: "/api/v1/health", times: 2 })).status, 200);
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await rawGet(health())).status);
    assert.deepEqual(statuses, [401, 401, 200]);
  });

  it("leaves other paths and methods alone", async () => {
    await post({ mode: "server-error", path: "/api/v1/other", method: "post" });
    assert.equal((await rawGet(health())).status, 200);
    const listed = (await (await fetch(`${service().url}/__test/faults`)).json()) as { rules: unknown[] };
    assert.equal(listed.rules.length, 1);
    await fetch(`${service().url}/__test/faults`, { method: "DELETE" });
    const cleared = (await (await fetch(`${service().url}/__test/faults`)).json()) as { rules: unknown[] };
    assert.equal(cleared.rules.length, 0);
  });

  it("serves a stream without its CORS headers under no-cors, and only where the rule says", async () => {
    await post({ mode: "no-cors", path: "/media/audio/", times: 2 });
    const page = { origin: "app://localhost" };
    const faulted = await rawGet(`${service().url}/media/audio/trk-01.wav`, page);
    const other = await rawGet(`${service().url}/api/v1/health`, page);
    const again = await rawGet(`${service().url}/media/audio/trk-02.wav`, { ...page, range: "bytes=0-99" });
    const healed = await rawGet(`${service().url}/media/audio/trk-01.wav`, page);

    assert.equal(faulted.status, 200);
    assert.ok(faulted.body.length > 1000, "the stream itself still arrives");
    assert.equal(faulted.headers["access-control-allow-origin"], undefined);
    assert.equal(again.status, 206);
    assert.equal(again.headers["access-control-allow-origin"], undefined);
    assert.equal(other.headers["access-control-allow-origin"], "app://localhost");
    assert.equal(healed.headers["access-control-allow-origin"], "app://localhost");

    // A picture's own grant to every origin goes too.
    await post({ mode: "no-cors", path: "/media/art/", times: 1 });
    const picture = await rawGet(`${service().url}/media/art/album-alb-02.png`, page);
    assert.equal(picture.status, 200);
    assert.equal(picture.headers["access-control-allow-origin"], undefined);
  });

  it("stalls a stream under stall: its start, then nothing more, the connection held until the client lets go", async () => {
    await post({ mode: "stall", arg: 1000, path: "/media/audio/long-1.wav" });
    const chunks: Buffer[] = [];
    let ended = false;
    const started = await new Promise<{ req: ReturnType<typeof request>; length: number; status: number }>((resolve) => {
      const req = request(`${service().url}/media/audio/long-1.wav`, { agent: false, headers: { range: "bytes=0-" } }, (res) => {
        res.on("data", (chunk: Buffer) => {
          chunks.push(chunk);
          if (Buffer.concat(chunks).length >= 1000) resolve({ req, length: Number(res.headers["content-length"]), status: res.statusCode ?? 0 });
        });
        res.on("end", () => (ended = true));
        res.on("error", () => undefined);
      });
      req.on("error", () => undefined);
      req.end();
    });
    // A whole answer on another connection, sent after the stalled one's start: nothing more came meanwhile.
    const healed = await rawGet(`${service().url}/media/audio/long-1.wav`);
    assert.equal(started.status, 206);
    assert.ok(started.length > 1000, "the whole song is promised");
    assert.equal(Buffer.concat(chunks).length, 1000);
    assert.equal(ended, false);
    assert.equal(healed.body.length, started.length, "the rule answered one request");
    started.req.destroy();
  });

  it("sends the rest of a stalled stream after resumeMs, on the same connection", async () => {
    await post({ mode: "stall", arg: 1000, resumeMs: 300, path: "/media/audio/long-1.wav" });
    const at: number[] = [];
    const body = await new Promise<Buffer>((resolve, reject) => {
      const chunks: Buffer[] = [];
      const req = request(`${service().url}/media/audio/long-1.wav`, { agent: false }, (res) => {
        res.on("data", (chunk: Buffer) => {
          chunks.push(chunk);
          at.push(Date.now());
        });
        res.on("end", () => resolve(Buffer.concat(chunks)));
        res.on("error", reject);
      });
      req.on("error", reject);
      req.end();
    });
    const whole = await rawGet(`${service().url}/media/audio/long-1.wav`);
    assert.ok(body.equals(whole.body), "the whole song, in order");
    assert.ok(at.at(-1)! - at[0] >= 250, "the rest came after the pause");
  });

  it("trickles a stream at its pace until it is cut, then sends nothing more, the connection held", async () => {
    await post({ mode: "trickle", arg: 20_000, firstBytes: 3000, path: "/media/audio/long-1.wav" });
    const chunks: Buffer[] = [];
    let ended = false;
    const req = request(`${service().url}/media/audio/long-1.wav`, { agent: false }, (res) => {
      res.on("data", (chunk: Buffer) => chunks.push(chunk));
      res.on("end", () => (ended = true));
      res.on("error", () => undefined);
    });
    req.on("error", () => undefined);
    req.end();
    const received = () => Buffer.concat(chunks).length;
    while (received() < 5000) await new Promise((resolve) => setTimeout(resolve, 20));
    const cut = await fetch(`${service().url}/__test/faults/cut`, { method: "POST" });
    const { cut: sent } = (await cut.json()) as { cut: number[] };
    // Three of its steps' time later, nothing more than it had sent has come, and the stream has not ended.
    await new Promise((resolve) => setTimeout(resolve, 300));
    const whole = await rawGet(`${service().url}/media/audio/long-1.wav`);
    assert.deepEqual(sent, [received()], "one stream, cut where it stood");
    assert.ok(received() < whole.body.length / 10, `paced: ${received()} bytes of ${whole.body.length} before the cut`);
    assert.equal(ended, false);
    assert.ok(Buffer.concat(chunks).equals(whole.body.subarray(0, received())), "the song's start, in order");
    req.destroy();
  });

  it("refuses a malformed rule", async () => {
    const res = await post({ mode: "explode" });
    assert.equal(res.status, 400);
    assert.equal(((await res.json()) as { error: { code: string } }).error.code, "bad_request");
  });
});
