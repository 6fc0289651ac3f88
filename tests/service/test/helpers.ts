import { after, before } from "node:test";
import { request } from "node:http";
import { startTestService, type TestService } from "../src/server.ts";

/** Starts one service for the enclosing test file and stops it afterwards. */
export function useService(): () => TestService {
  let service: TestService | undefined;
  before(async () => {
    service = await startTestService();
  });
  after(async () => {
    await service?.close();
  });
  return () => {
    if (!service) throw new Error("service not started");
    return service;
  };
}

export interface RawAnswer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
  /** Set when the connection failed or was cut before the body was complete. */
  error?: Error;
}

/** A GET that keeps whatever arrived, also when the connection is cut mid-body. */
export function rawGet(url: string, headers: Record<string, string> = {}): Promise<RawAnswer> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = [];
    const req = request(url, { headers, agent: false }, (res) => {
      const done = (error?: Error) =>
        resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks), error });
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () => done());
      res.on("aborted", () => done(new Error("aborted")));
      res.on("error", (error) => done(error));
    });
    req.on("error", (error) => resolve({ status: 0, headers: {}, body: Buffer.alloc(0), error }));
    req.end();
  });
}
