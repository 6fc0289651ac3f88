// The fake Tarvello service on loopback, the client's only network peer in tests.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { startProcess, waitForLine } from "./processes.ts";

export const servicePort = 47831;
const testsDir = fileURLToPath(new URL("../..", import.meta.url));

export interface TestService {
  url: string;
  stop(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const entry = "service/src/main.ts";
  if (!existsSync(`${testsDir}/${entry}`)) throw new Error(`the test service is missing: ${testsDir}${entry}`);
  const service = startProcess("test service", process.execPath, ["--import", "tsx", entry, "--port", String(servicePort)], {
    cwd: testsDir,
  });
  try {
    const line = await waitForLine(service, /tarvello test service ready on/, 30_000);
    return { url: line.slice(line.indexOf("http")), stop: () => service.stop() };
  } catch (error) {
    await service.stop();
    if (!service.output().includes("EADDRINUSE")) throw error;
    // Runs of these tests queue on a lock; anything else on the port (a demo run) does not.
    throw new Error(`port ${servicePort} is taken by another program (a demo run?); stop it and run again`);
  }
}
