import { useEffect } from "react";

const proxyMarker = "/api/image/";

const placeholderSvg =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">' +
  '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#2a2a2a"/><stop offset="1" stop-color="#1a1a1a"/></linearGradient></defs>' +
  '<rect width="64" height="64" fill="url(#g)"/>' +
  '<path fill="#5a5a5a" d="M26 20v18.3a5 5 0 1 0 3 4.6V27l13-3v11.3a5 5 0 1 0 3 4.6V16l-19 4z"/>' +
  "</svg>";

/** The built-in artwork placeholder: a dark square with a double note. */
export const artworkPlaceholder = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(placeholderSvg)}`;

/** The artwork's own address inside an image-proxy address, when it is an https one. */
export function originalFromProxyUrl(src: string): string | null {
  const at = src.indexOf(proxyMarker);
  if (at === -1) return null;
  let encoded = src.slice(at + proxyMarker.length);
  encoded = encoded.split(/[?#]/, 1)[0] ?? "";
  encoded = encoded.split(".", 1)[0] ?? "";
  if (!encoded) return null;
  try {
    const base64 = encoded.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return text.startsWith("https://") ? text : null;
  } catch {
    return null;
  }
}

/** The next stage of a failed artwork image, or null when nothing more should happen. */
export function nextArtworkFallback(src: string, stage: string | null): { stage: "direct" | "placeholder"; src: string } | null {
  if (stage === "placeholder" || src.startsWith("data:image/svg+xml")) return null;
  if (src.includes(proxyMarker)) {
    const direct = originalFromProxyUrl(src);
    return direct ? { stage: "direct", src: direct } : { stage: "placeholder", src: artworkPlaceholder };
  }
  if (stage === "direct") return { stage: "placeholder", src: artworkPlaceholder };
  return null;
}

function onImageError(event: Event): void {
  const image = event.target;
  if (!(image instanceof HTMLImageElement)) return;
  const src = image.currentSrc || image.src || image.getAttribute("src") || "";
  const next = nextArtworkFallback(src, image.getAttribute("data-artwork-fallback"));
  if (!next) return;
  image.setAttribute("data-artwork-fallback", next.stage);
  image.removeAttribute("srcset");
  image.src = next.src;
}

/** Installs the page-wide artwork fall-back: proxy, then the artwork's own address, then a placeholder. */
export function installArtworkFallback(target: Document = document): () => void {
  target.addEventListener("error", onImageError, true);
  return () => target.removeEventListener("error", onImageError, true);
}

export function ArtworkFallbackListener() {
  useEffect(() => installArtworkFallback(), []);
  return null;
}
