// The fetch of the page's API calls. URLs under the service origin go to the host's "api"
// scheme, whose proxy carries them to the service; the proxy's transport-error answer
// becomes the same error a browser fetch gives when the network fails.
import { testApiBase } from "@/config/build";
import { linuxApiBase, serviceOrigin } from "./service";

export const transportErrorHeader = "x-tarvello-transport-error";

export function isLinuxUserAgent(userAgent: string): boolean {
  return userAgent.includes("Linux") && !userAgent.includes("Android");
}

export function isMacUserAgent(userAgent: string): boolean {
  return userAgent.includes("Macintosh");
}

function pageUserAgent(): string {
  return typeof navigator === "undefined" ? "" : navigator.userAgent;
}

/** Where the web view reaches the host's "api" scheme for this user agent. */
export function nativeApiBase(userAgent: string = pageUserAgent()): string {
  return isLinuxUserAgent(userAgent) || isMacUserAgent(userAgent) ? linuxApiBase : "http://api.localhost";
}

// The browser tests' build names its own stand-in for the scheme.
const pageApiBase = testApiBase ?? nativeApiBase();

export function toNativeSchemeUrl(url: string): string {
  return url.startsWith(`${serviceOrigin}/`) ? pageApiBase + url.slice(serviceOrigin.length) : url;
}

/**
 * The host's scheme handler receives bytes, not form objects: a form-data body is encoded
 * by the platform here, with the multipart type that names its boundary.
 */
export async function serialiseFormDataBody(options?: RequestInit): Promise<RequestInit | undefined> {
  if (!options || !(options.body instanceof FormData)) return options;
  const encoded = new Request(pageApiBase, { method: "POST", body: options.body });
  const contentType = encoded.headers.get("content-type") ?? "multipart/form-data";
  const headers = new Headers(options.headers);
  headers.set("content-type", contentType);
  return { ...options, headers, body: new Uint8Array(await encoded.arrayBuffer()) };
}

function rewriteInput(input: RequestInfo | URL): RequestInfo {
  if (typeof input === "string") return toNativeSchemeUrl(input);
  if (input instanceof URL) return toNativeSchemeUrl(input.href);
  return new Request(toNativeSchemeUrl(input.url), input);
}

export async function nativeSchemeFetch(input: RequestInfo | URL, options?: RequestInit): Promise<Response> {
  const response = await fetch(rewriteInput(input), await serialiseFormDataBody(options));
  if (response.headers.has(transportErrorHeader)) {
    response.body?.cancel().catch(() => undefined);
    throw new TypeError("Failed to fetch");
  }
  return response;
}
