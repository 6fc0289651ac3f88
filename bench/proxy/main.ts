// Proxy benchmark: 1 KB JSON GETs from the page to the loopback test service through the api
// scheme (host proxy, shared HTTP client) against the same page fetching the service directly,
// in one run, at 1 and 32 requests in flight. Prints p50/p99 latency, requests per second and
// the api/direct ratios. Run by hand; see README.md.
import { startE2eEnvironment } from "../../tests/e2e/harness/index.ts";

const args = process.argv.slice(2);
const option = (name: string, fallback: number) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const requestsPerRound = option("requests", 400);
const rounds = option("rounds", 5);
const warmup = option("warmup", 100);
const concurrencies = [1, 32];
const path = "/api/v1/transport/json?bytes=1024";
const serviceOrigin = "http://127.0.0.1:47831";

type Road = "api scheme" | "direct";

interface RoundResult {
  latencies: number[];
  elapsedMs: number;
}

// Runs in the page: `count` GETs with `inFlight` workers; every latency and the wall time.
const pageLoop = (url: string, count: number, inFlight: number) => `
  const latencies = [];
  let next = 0;
  const worker = async () => {
    while (next < ${count}) {
      next++;
      const started = performance.now();
      const response = await fetch(${JSON.stringify(url)}, { headers: { accept: "application/json" } });
      const body = await response.json();
      if (response.status !== 200 || typeof body.padding !== "string") throw new Error("bad answer " + response.status);
      latencies.push(performance.now() - started);
    }
  };
  const began = performance.now();
  await Promise.all(Array.from({ length: ${inFlight} }, worker));
  return { latencies, elapsedMs: performance.now() - began };`;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}

interface Figures {
  p50: number;
  p99: number;
  mean: number;
  rps: number;
}

// The web view rounds performance.now() to whole milliseconds, so p50 and p99 move in 1 ms
// steps; the mean comes from the wall time of whole rounds and is not rounded.
function figures(results: RoundResult[], inFlight: number): Figures {
  const all = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
  const requests = results.reduce((n, r) => n + r.latencies.length, 0);
  const elapsed = results.reduce((n, r) => n + r.elapsedMs, 0);
  return { p50: percentile(all, 50), p99: percentile(all, 99), mean: (elapsed * inFlight) / requests, rps: (requests / elapsed) * 1000 };
}

const urls: Record<Road, string> = { "api scheme": `api://localhost${path}`, direct: `${serviceOrigin}${path}` };

async function main(): Promise<void> {
  const environment = await startE2eEnvironment();
  try {
    const client = await environment.launchClient();
    const run = async (road: Road, count: number, inFlight: number) =>
      (await client.evalInPage(pageLoop(urls[road], count, inFlight))) as RoundResult;
    // Open the connections and warm both roads before anything is measured.
    for (const road of Object.keys(urls) as Road[]) await run(road, warmup, 32);

    const lines: string[] = [];
    const pad = (text: string, width: number) => text.padStart(width);
    lines.push(`${pad("in flight", 9)} ${pad("road", 11)} ${pad("p50 ms", 8)} ${pad("p99 ms", 8)} ${pad("mean ms", 8)} ${pad("req/s", 8)}`);
    const ratios: string[] = [];
    for (const inFlight of concurrencies) {
      const collected: Record<Road, RoundResult[]> = { "api scheme": [], direct: [] };
      // Alternate the roads round by round so that drift of the machine hits both alike.
      for (let round = 0; round < rounds; round++) {
        for (const road of Object.keys(urls) as Road[]) collected[road].push(await run(road, requestsPerRound, inFlight));
      }
      const api = figures(collected["api scheme"], inFlight);
      const direct = figures(collected.direct, inFlight);
      for (const [road, f] of [["api scheme", api], ["direct", direct]] as const) {
        lines.push(`${pad(String(inFlight), 9)} ${pad(road, 11)} ${pad(f.p50.toFixed(2), 8)} ${pad(f.p99.toFixed(2), 8)} ${pad(f.mean.toFixed(2), 8)} ${pad(f.rps.toFixed(0), 8)}`);
      }
      ratios.push(
        `${inFlight} in flight: api/direct p50 ${(api.p50 / direct.p50).toFixed(2)}x, p99 ${(api.p99 / direct.p99).toFixed(2)}x, ` +
        `mean ${(api.mean / direct.mean).toFixed(2)}x, ` +
          `req/s ${(api.rps / direct.rps).toFixed(2)}x (aim: p50 at most 1.25x)`,
      );
    }
    console.log(`1 KB JSON GETs, ${rounds} rounds x ${requestsPerRound} requests per road and concurrency\n`);
    console.log(lines.join("\n"));
    console.log("");
    console.log(ratios.join("\n"));
    await client.quit();
  } finally {
    await environment.stop();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
