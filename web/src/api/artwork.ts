// Artwork URLs: every image of the page goes through resolveArtworkUrl, which prefers a
// copy in the offline folder and otherwise sends catalogue artwork through the service's
// image proxy (resized, and from one origin that the page trusts).
import { defaultArtworkWidth, serviceOrigin } from "./service";

export type CatalogUse = "metadata" | "artwork" | "playback" | "offline" | "lyrics";

const everyUse: readonly CatalogUse[] = ["metadata", "artwork", "playback", "offline"];

export const catalogSources: Readonly<Record<string, readonly CatalogUse[]>> = {
  "nodelink:spotify": everyUse,
  "nodelink:applemusic": everyUse,
  "nodelink:tidal": everyUse,
  "nodelink:deezer": everyUse,
  "nodelink:amazonmusic": everyUse,
  "nodelink:ytmusic": everyUse,
  "nodelink:youtube": ["metadata", "playback", "offline"],
  "nodelink:soundcloud": ["playback", "offline"],
  "nodelink:lyrics": ["lyrics"],
};

/** Host-name suffixes of each source's image CDN; they match the page's image policy. */
export const artworkHostsBySource: Readonly<Record<string, readonly string[]>> = {
  "nodelink:spotify": ["scdn.co", "spotifycdn.com"],
  "nodelink:applemusic": ["mzstatic.com"],
  "nodelink:deezer": ["dzcdn.net"],
  "nodelink:tidal": ["tidal.com"],
  "nodelink:amazonmusic": ["media-amazon.com", "ssl-images-amazon.com"],
  "nodelink:ytmusic": ["googleusercontent.com"],
  "nodelink:youtube": ["ytimg.com"],
};

export function isSourceAllowedFor(sourceId: string, use: CatalogUse): boolean {
  return Object.hasOwn(catalogSources, sourceId) && (catalogSources[sourceId] ?? []).includes(use);
}

const proxiedHosts: readonly string[] = [
  ...new Set(
    Object.entries(artworkHostsBySource)
      .filter(([source]) => isSourceAllowedFor(source, "artwork"))
      .flatMap(([, hosts]) => hosts),
  ),
];

export function isProxiedArtworkHost(url: unknown): boolean {
  if (typeof url !== "string" || url === "") return false;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol !== "https:") return false;
  const host = parsed.hostname;
  return proxiedHosts.some((suffix) => host === suffix || host.endsWith(`.${suffix}`));
}

export function base64UrlEncode(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function imageProxyUrl<T extends string | null | undefined>(url: T, width = defaultArtworkWidth): T | string {
  if (!isProxiedArtworkHost(url)) return url;
  return `${serviceOrigin}/api/image/${base64UrlEncode(String(url))}.webp?w=${width}`;
}

// One stored copy answers the 50x50, 150x150 and 500x500 variants of a catalogue image.
const sizeToken = /50x50|150x150|500x500/;

/** The remote URL with its first size token removed. */
export function artworkCacheKey(url: string): string {
  return url.replace(sizeToken, "");
}

// Remote artwork URL (normalised) -> URL of its copy in the offline folder; filled by the
// offline store whenever it reconciles its files.
const localArtworkUrls = new Map<string, string>();

export function replaceLocalArtwork(pairs: Iterable<readonly [remoteUrl: string, localUrl: string]>): void {
  localArtworkUrls.clear();
  for (const [remote, local] of pairs) localArtworkUrls.set(artworkCacheKey(remote), local);
}

export function setLocalArtwork(remoteUrl: string, localUrl: string): void {
  localArtworkUrls.set(artworkCacheKey(remoteUrl), localUrl);
}

export function localArtworkUrl(remoteUrl: string): string | undefined {
  return localArtworkUrls.get(artworkCacheKey(remoteUrl));
}

export function resolveArtworkUrl<T extends string | null | undefined>(url: T, width = defaultArtworkWidth): T | string {
  const local = typeof url === "string" && url !== "" ? localArtworkUrl(url) : undefined;
  return local ?? imageProxyUrl(url, width);
}
