// Client of the executable's test control socket: newline-delimited JSON requests
// {id, op, ...} answered by {id, ok, value} or {id, ok: false, error}.
import { connect, type Socket } from "node:net";
import { createInterface } from "node:readline";
import { delay, withTimeout } from "./processes.ts";

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

export class ControlClient {
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();

  private constructor(private readonly socket: Socket) {
    createInterface({ input: socket }).on("line", (line) => this.receive(line));
    socket.on("close", () => this.failAll(new Error("the control socket closed")));
    socket.on("error", (error) => this.failAll(error));
  }

  /** Connects, retrying until the socket answers "ping" or `ms` have passed. */
  static async connect(path: string, ms: number, stillRunning: () => boolean): Promise<ControlClient> {
    const deadline = Date.now() + ms;
    let lastError: unknown;
    while (Date.now() < deadline && stillRunning()) {
      try {
        const socket = await new Promise<Socket>((resolve, reject) => {
          const attempt = connect(path);
          attempt.once("connect", () => resolve(attempt));
          attempt.once("error", reject);
        });
        const client = new ControlClient(socket);
        if ((await client.request("ping", {}, 5000)) === "pong") return client;
        client.close();
        lastError = new Error("ping was not answered with pong");
      } catch (error) {
        lastError = error;
      }
      await delay(100);
    }
    const why = stillRunning() ? `no answer within ${ms} ms` : "the client exited";
    throw new Error(`control socket ${path}: ${why} (last error: ${String(lastError)})`);
  }

  request(op: string, fields: Record<string, unknown> = {}, ms = 30_000): Promise<unknown> {
    const id = this.nextId++;
    const answer = new Promise<unknown>((resolve, reject) => this.pending.set(id, { resolve, reject }));
    this.socket.write(JSON.stringify({ ...fields, id, op }) + "\n");
    return withTimeout(answer, ms, `control op "${op}"`).finally(() => this.pending.delete(id));
  }

  close(): void {
    this.socket.destroy();
  }

  private receive(line: string): void {
    let message: { id?: unknown; ok?: unknown; value?: unknown; error?: unknown };
    try {
      message = JSON.parse(line);
    } catch {
      this.failAll(new Error(`control socket sent a line that is not JSON: ${line}`));
      return;
    }
    const waiting = typeof message.id === "number" ? this.pending.get(message.id) : undefined;
    if (!waiting) return;
    if (message.ok === true) waiting.resolve(message.value ?? null);
    else waiting.reject(new Error(typeof message.error === "string" ? message.error : `control error: ${line}`));
  }

  private failAll(error: Error): void {
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
  }
}
