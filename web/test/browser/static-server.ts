import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { Agent, createServer, request as sendRequest, type IncomingMessage, type OutgoingHttpHeaders, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";

const mimeTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".json": "application/json",
};

// The scripts and styles rules the desktop host enforces; serving the page under them
// lets the browser tests catch an inline script or a remote resource. With a test service
// the page may also load its artwork and media, which the service's answers point at, and
// open the service's realtime socket.
export function pageContentSecurityPolicy(serviceUrl?: string): string {
  const media = serviceUrl ? ` ${serviceUrl}` : "";
  // The realtime link goes to the service's own socket, as the host allows its socket origin.
  const socket = serviceUrl ? ` ${serviceUrl.replace(/^http/, "ws")}` : "";
  return (
    `default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; ` +
    `img-src 'self' data: blob:${media}; media-src 'self' blob:${media}; connect-src 'self'${socket}; object-src 'none'; ` +
    `base-uri 'self'; form-action 'none'`
  );
}

/** The path the browser tests' build of the page sends its API calls to (VITE_TEST_API_BASE). */
export const apiStandInPath = "/__api";

/** Where the browser tests' build serves the design gallery, a test-only page built beside the page. */
export const galleryPagePath = "/test/gallery/index.html";

// The header the host's "api" scheme sets on its answer when the service cannot be reached.
const transportErrorHeader = "x-tarvello-transport-error";

async function requestBody(request: IncomingMessage): Promise<Buffer | undefined> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(Buffer.isBuffer(chunk) ? chunk : Buffer.from(chunk));
  return chunks.length === 0 ? undefined : Buffer.concat(chunks);
}

// Headers of one connection, not of the request or the answer; Node sets its own.
const hopByHop = ["connection", "keep-alive", "transfer-encoding", "content-length"];

type Sent = { answer: IncomingMessage } | { error: Error; reused: boolean };

// Sends one request to the service, on a kept-alive connection of `agent` or, with false, on a
// fresh one, and settles once the answer's head has come or the request has failed before it.
function send(url: URL, method: string, headers: OutgoingHttpHeaders, body: Buffer | undefined, agent: Agent | false): Promise<Sent> {
  return new Promise((resolve) => {
    const outgoing = sendRequest(url, { method, headers, agent }, (answer) => resolve({ answer }));
    outgoing.on("error", (error) => resolve({ error, reused: outgoing.reusedSocket }));
    outgoing.end(body);
  });
}

// Stands in for the host's "api" scheme: the request goes on to the service as it came, and
// an unreachable service answers as the scheme's proxy does. Like the host's HTTP client (curl),
// it keeps connections to the service open between requests, and a request that dies on such a
// connection before any byte of its answer came is sent again on a fresh one: the service closed
// the connection as the request went out (it closes an idle one after 5 s) and never saw it.
async function forwardToService(agent: Agent, serviceUrl: string, request: IncomingMessage, response: ServerResponse, rest: string) {
  const method = request.method ?? "GET";
  const url = new URL(serviceUrl + rest);
  const headers: OutgoingHttpHeaders = {};
  for (const [name, value] of Object.entries(request.headers)) {
    if (value !== undefined && !["host", "origin", "referer", ...hopByHop].includes(name)) headers[name] = value;
  }
  let failure: unknown;
  try {
    const body = method === "GET" || method === "HEAD" ? undefined : await requestBody(request);
    let sent = await send(url, method, headers, body, agent);
    if ("error" in sent && sent.reused) sent = await send(url, method, headers, body, false);
    if ("error" in sent) throw sent.error;
    const { answer } = sent;
    const out: OutgoingHttpHeaders = {};
    for (const [name, value] of Object.entries(answer.headers)) {
      if (value !== undefined && !hopByHop.includes(name)) out[name] = value;
    }
    response.writeHead(answer.statusCode ?? 502, out);
    const chunks: Buffer[] = [];
    for await (const chunk of answer) chunks.push(chunk as Buffer);
    response.end(Buffer.concat(chunks));
    return;
  } catch (error) {
    failure = error;
  }
  // A failure is a fault of the test run: say which request met it, and how.
  process.stderr.write(`page server: ${method} ${url.href} failed: ${failure instanceof Error ? `${failure.name}: ${failure.message}` : String(failure)}\n`);
  if (response.headersSent) response.destroy();
  else response.writeHead(502, { [transportErrorHeader]: "1" }).end();
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

async function isFile(file: string): Promise<boolean> {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

/**
 * Serves a built page on a random loopback port; paths with no file get index.html, as the
 * host does. With `serviceUrl`, requests under apiStandInPath go on to that service.
 */
export async function serveStatic(root: string, serviceUrl?: string): Promise<StaticServer> {
  const base = path.resolve(root);
  const csp = pageContentSecurityPolicy(serviceUrl);
  const assetsDir = path.join(base, "assets") + path.sep;
  const serviceConnections = new Agent({ keepAlive: true });
  const server: Server = createServer(async (request, response) => {
    const url = request.url ?? "/";
    if (url.startsWith(apiStandInPath + "/")) {
      if (serviceUrl) await forwardToService(serviceConnections, serviceUrl, request, response, url.slice(apiStandInPath.length));
      else response.writeHead(502, { [transportErrorHeader]: "1" }).end();
      return;
    }
    const pathname = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
    const candidate = path.resolve(base, "." + pathname);
    const inside = candidate.startsWith(base + path.sep);
    const file = inside && (await isFile(candidate)) ? candidate : path.join(base, "index.html");
    response.writeHead(200, {
      "content-type": mimeTypes[path.extname(file)] ?? "application/octet-stream",
      "content-security-policy": csp,
      // The build's scripts, styles and fonts carry their content's hash in their names: the
      // browser keeps them, and its compiled code, from one tab to the next, as it would for a
      // deployed site. The pages themselves are read afresh each time.
      "cache-control": file.startsWith(assetsDir) ? "public, max-age=31536000, immutable" : "no-store",
    });
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        serviceConnections.destroy();
        server.close(() => resolve());
      }),
  };
}
