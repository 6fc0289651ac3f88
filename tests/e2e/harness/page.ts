import type { TarvelloClient } from "./client.ts";
import { delay } from "./processes.ts";

/** Runs `script` in the page until it answers something truthy; fails with `what` after `ms`. */
export async function waitInPage(client: TarvelloClient, what: string, script: string, ms = 30_000): Promise<unknown> {
  const deadline = Date.now() + ms;
  let seen: unknown;
  while (Date.now() < deadline) {
    seen = await client.evalInPage(script);
    if (seen) return seen;
    await delay(100);
  }
  throw new Error(`${what} within ${ms} ms; last seen ${JSON.stringify(seen)}`);
}
