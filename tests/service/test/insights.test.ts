import assert from "node:assert/strict";
import { afterEach, describe, it } from "node:test";
import * as C from "../../../web/src/api/contracts/index.ts";
import { useService } from "./helpers.ts";

// Monthly capsules: past months are ready with their payload; the current month is being
// prepared until a test makes it ready after some polls.

const service = useService();

async function token(): Promise<string> {
  const res = await fetch(`${service().url}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "listener@tarvello.test", password: "Listener-Pass-2024" }),
  });
  return C.LoginResponse.parse(await res.json()).accessToken;
}

async function read<T>(path: string, schema: { parse(v: unknown): T }, bearer: string): Promise<T> {
  const res = await fetch(`${service().url}${path}`, { headers: { authorization: `Bearer ${bearer}` } });
  assert.equal(res.status, 200, path);
  return schema.parse(await res.json());
}

const control = (body: unknown) =>
  fetch(`${service().url}/__test/month-ready`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });

describe("capsules", () => {
  afterEach(() => fetch(`${service().url}/__test/reset`, { method: "POST" }));

  it("answers a past month ready with its payload", async () => {
    const bearer = await token();
    const { months, currentPeriodKey } = await read("/api/v1/capsule/months", C.CapsuleMonthsResponse, bearer);
    const past = months.find((m) => m.periodKey !== currentPeriodKey)!;
    assert.equal(past.status, "ready");
    const capsule = await read(`/api/v1/capsule/${past.periodKey}`, C.CapsuleResponse, bearer);
    assert.equal(capsule.status, "ready");
    assert.ok(capsule.payload && capsule.payload.minutes === past.minutes);
  });

  it("keeps the current month generating until a test makes it ready after some polls", async () => {
    const bearer = await token();
    const { currentPeriodKey } = await read("/api/v1/capsule/months", C.CapsuleMonthsResponse, bearer);
    const poll = () => read(`/api/v1/capsule/${currentPeriodKey}`, C.CapsuleResponse, bearer);
    assert.equal((await poll()).status, "generating");
    assert.equal((await control({ afterPolls: 2 })).status, 204);
    assert.deepEqual([(await poll()).status, (await poll()).status], ["generating", "generating"]);
    const ready = await poll();
    assert.equal(ready.status, "ready");
    assert.ok(ready.payload && ready.payload.dailyData.length >= 28);
    const { months } = await read("/api/v1/capsule/months", C.CapsuleMonthsResponse, bearer);
    assert.equal(months.find((m) => m.periodKey === currentPeriodKey)?.status, "ready");
    const dna = await read("/api/v1/dna/evolution", C.DnaEvolutionResponse, bearer);
    assert.equal(dna.pendingMonths, 0);
    assert.equal(dna.months.at(-1)?.periodKey, currentPeriodKey);
  });

  it("refuses a control request that names no month or a negative count", async () => {
    for (const body of [{ month: "2026-13" }, { afterPolls: -1 }, { afterPolls: 1.5 }]) {
      assert.equal((await control(body)).status, 400, JSON.stringify(body));
    }
  });
});
