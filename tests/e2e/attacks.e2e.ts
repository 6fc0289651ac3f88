import assert from "node:assert/strict";
import { open, rm } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { recoverAfterFailedCases, runInPage, startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";

type Outcome = { ok: boolean; value: unknown };

// The client must still answer a command after each attack.
async function stillAnswers(client: TarvelloClient): Promise<void> {
  const status = (await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("auth_status")')) as { signedIn: boolean };
  assert.equal(typeof status.signedIn, "boolean");
}

describe("a host no page script can crash", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient();
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  it("refuses deeply nested command arguments with a clear error and lives on", async () => {
    const cases = [
      { depth: 10, ok: true },
      { depth: 62, ok: true },
      { depth: 63, ok: false },
      { depth: 10_000, ok: false },
      { depth: 20_000, ok: false },
      { depth: 100_000, ok: false },
    ];
    for (const { depth, ok } of cases) {
      const outcome = (await client.evalInPage(`
        let deep = 1;
        for (let i = 0; i < ${depth}; i++) deep = [deep];
        return await window.__TARVELLO_IPC__.invoke("auth_status", { deep })
          .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`)) as Outcome;
      assert.equal(outcome.ok, ok, `depth ${depth}: ${JSON.stringify(outcome.value)}`);
      if (!ok) assert.match(String(outcome.value), /nested too deeply|cannot be sent/, `depth ${depth}`);
      await stillAnswers(client);
    }
    // A cycle cannot be sent at all.
    const cyclic = (await client.evalInPage(`
      const a = {}; a.self = a;
      return await window.__TARVELLO_IPC__.invoke("auth_status", { a })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`)) as Outcome;
    assert.deepEqual(cyclic, { ok: false, value: "The arguments of command auth_status cannot be sent." });
    await stillAnswers(client);
  });

  it("streams a range of a large stored file while commands go on being answered", async () => {
    const folder = (await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("offline_directory")')) as string;
    // Sparse files: large on paper, nothing on the disk.
    const sparse = async (size: number): Promise<string> => {
      const file = path.join(folder, `sparse-${size}.bin`);
      const handle = await open(file, "w");
      await handle.truncate(size);
      await handle.close();
      return file;
    };
    const assetUrl = (file: string) => `"asset://localhost/" + encodeURIComponent(${JSON.stringify(file)})`;

    // A long range: the page gets its first piece, and a command its answer, while the rest is
    // still being read. The range stays small enough for the engine to read to its end quickly:
    // WebKit reads a scheme's answer on to its end whatever the page reads of it, and reading
    // gibibytes through the engine held the page's thread for minutes on a loaded machine.
    const long = 256 * 1024 * 1024;
    const longFile = await sparse(long);
    try {
      // The page reads on its own while the test polls from outside, so a busy machine never
      // holds one call to the page past the control socket's limit.
      const outcome = await runInPage<{ status: number; length: string; firstPiece: number; answered: boolean }>(
        client,
        `const answer = await fetch(${assetUrl(longFile)}, { headers: { Range: "bytes=0-${long - 2}" } });
         const reader = answer.body.getReader();
         try {
           const first = await reader.read();
           // While the range is open, a command still gets its answer.
           const status = await window.__TARVELLO_IPC__.invoke("auth_status");
           return {
             status: answer.status,
             length: answer.headers.get("content-length"),
             firstPiece: first.value ? first.value.length : 0,
             answered: typeof status.signedIn === "boolean",
           };
         } finally {
           await reader.cancel();
         }`,
        `the first piece of a ${long}-byte range and a command's answer beside it`,
        180_000,
      );
      assert.equal(outcome.status, 206);
      assert.equal(outcome.length, String(long - 1));
      // The host hands the range over in 256 KiB pieces; the engine may join a few before the
      // page reads, but the page gets data long before the whole range was read.
      assert.ok(outcome.firstPiece > 0 && outcome.firstPiece <= 8 * 1024 * 1024, `first piece ${outcome.firstPiece}`);
      assert.equal(outcome.answered, true);
    } finally {
      await rm(longFile, { force: true });
    }
    await stillAnswers(client);

    // Offsets past 4 GiB: the end of a 5 GiB file, and an open range from there.
    const huge = 5 * 1024 * 1024 * 1024;
    const hugeFile = await sparse(huge);
    try {
      for (const { range, first } of [
        { range: `bytes=${huge - 1000}-${huge - 1}`, first: huge - 1000 },
        { range: `bytes=${huge - 10}-`, first: huge - 10 },
      ]) {
        const outcome = (await client.evalInPage(
          `const answer = await fetch(${assetUrl(hugeFile)}, { headers: { Range: ${JSON.stringify(range)} } });
           const body = await answer.arrayBuffer();
           return { status: answer.status, length: answer.headers.get("content-length"), read: body.byteLength };`,
        )) as { status: number; length: string; read: number };
        assert.deepEqual(outcome, { status: 206, length: String(huge - first), read: huge - first }, range);
      }
    } finally {
      await rm(hugeFile, { force: true });
    }
    await stillAnswers(client);
  });
});
