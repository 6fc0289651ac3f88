import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { it } from "node:test";
import { promisify } from "node:util";
import { type TarvelloClient, describeWithClient } from "./harness/index.ts";

const run = promisify(execFile);

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const account = "refresh-token@http://127.0.0.1:47831";

type Outcome = { ok: boolean; value: any };

async function call(client: TarvelloClient, cmd: string, args: Record<string, unknown> = {}): Promise<Outcome> {
  return (await client.evalInPage(`
    return await window.__TARVELLO_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})
      .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`)) as Outcome;
}

// The refresh token as the Secret Service on the client's bus holds it, or null.
async function storedToken(client: TarvelloClient): Promise<string | null> {
  try {
    const { stdout } = await run("secret-tool", ["lookup", "service", "example.tarvello.desktop", "account", account], { env: client.env });
    return stdout;
  } catch {
    return null;
  }
}

// Every file under `dir` whose bytes hold `secret` as UTF-8 or as UTF-16 (web storage).
async function filesHolding(dir: string, secret: string): Promise<string[]> {
  const needles = [Buffer.from(secret, "utf8"), Buffer.from(secret, "utf16le")];
  const found: string[] = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    const bytes = await readFile(file).catch(() => Buffer.alloc(0));
    if (needles.some((needle) => bytes.includes(needle))) found.push(file);
  }
  return found;
}

describeWithClient("session", { launch: { keyring: true } }, (suite) => {
  async function serviceAnswer(accessToken: string): Promise<number> {
    const response = await fetch(`${suite.environment.service.url}/api/v1/me`, { headers: { authorization: `Bearer ${accessToken}` } });
    return response.status;
  }

  it("refuses a wrong password with the service's sentence and stores nothing", async () => {
    const refused = await call(suite.client, "auth_login", { email: listener.email, password: "not-the-password" });
    assert.deepEqual(refused, { ok: false, value: "That e-mail and password do not match." });
    assert.equal(await storedToken(suite.client), null);
    assert.deepEqual(await call(suite.client, "auth_has_session"), { ok: true, value: false });
  });

  it("signs in, answers the status and the token, refreshes, and signs out", async () => {
    const signedIn = await call(suite.client, "auth_login", listener);
    assert.equal(signedIn.ok, true, JSON.stringify(signedIn.value));
    assert.equal(signedIn.value.signedIn, true);
    assert.equal(signedIn.value.user.email, listener.email);
    assert.equal(signedIn.value.me.user.email, listener.email);
    const accessToken: string = signedIn.value.accessToken;
    assert.equal(await serviceAnswer(accessToken), 200);

    // The refresh token lives in the Secret Service and nowhere in the client's folders or replies.
    const refreshToken = await storedToken(suite.client);
    assert.ok(refreshToken !== null && refreshToken.startsWith("rt_"), `the keyring holds ${refreshToken}`);
    assert.deepEqual(await filesHolding(suite.client.root, refreshToken), []);
    assert.ok(!JSON.stringify(signedIn.value).includes(refreshToken));
    assert.deepEqual(await call(suite.client, "auth_has_session"), { ok: true, value: true });

    const status = await call(suite.client, "auth_status");
    assert.equal(status.value.signedIn, true);
    assert.equal(status.value.user.id, signedIn.value.user.id);
    assert.deepEqual(await call(suite.client, "auth_access_token"), { ok: true, value: accessToken });
    // Still usable, so a refresh answers the same token without spending the refresh token.
    assert.deepEqual(await call(suite.client, "auth_refresh"), { ok: true, value: accessToken });
    assert.equal(await storedToken(suite.client), refreshToken);

    assert.deepEqual(await call(suite.client, "auth_logout"), { ok: true, value: null });
    assert.equal(await storedToken(suite.client), null);
    assert.equal(await serviceAnswer(accessToken), 401);
    assert.deepEqual(await call(suite.client, "auth_has_session"), { ok: true, value: false });
    const after = await call(suite.client, "auth_status");
    assert.deepEqual(after.value, { signedIn: false, user: null, me: null, accessToken: null });
    assert.deepEqual(await call(suite.client, "auth_access_token"), { ok: true, value: null });
  });
});
