import { startTestService } from "./server.ts";

function parsePort(args: string[]): number {
  const index = args.indexOf("--port");
  const inline = args.find((a) => a.startsWith("--port="));
  const text = inline ? inline.slice("--port=".length) : index >= 0 ? args[index + 1] : "47831";
  const port = Number(text);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    process.stderr.write(`usage: main.ts [--port N]  (N in 0..65535, 0 picks a free port; got ${String(text)})\n`);
    process.exit(2);
  }
  return port;
}

const service = await startTestService({ port: parsePort(process.argv.slice(2)) });
process.stdout.write(`tarvello test service ready on ${service.url}\n`);

let stopping = false;
function stop(): void {
  if (stopping) return;
  stopping = true;
  service.close().then(() => process.exit(0));
}
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
