import { useEffect, useState } from "react";
import { resolveArtworkUrl } from "@/api";
import { colorOfImage } from "./artworkColor";

// One colour per 64 px artwork address for the page's lifetime; null also remembers a failure.
const colorCache = new Map<string, string | null>();

/** Forgets every computed colour (tests only start from a clean page). */
export function clearArtworkColorCache(): void {
  colorCache.clear();
}

/** The tint of an artwork, or null while unknown, for grey artwork and for failures. */
export function useArtworkColor(artworkUrl: string | null | undefined): string | null {
  const key = artworkUrl ? resolveArtworkUrl(artworkUrl, 64) : null;
  const [result, setResult] = useState<{ key: string | null; color: string | null }>(() => ({
    key,
    color: key ? (colorCache.get(key) ?? null) : null,
  }));

  useEffect(() => {
    if (!key) return;
    if (colorCache.has(key)) {
      setResult({ key, color: colorCache.get(key) ?? null });
      return;
    }
    let current = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.decoding = "async";
    image.onload = () => {
      const color = colorOfImage(image);
      colorCache.set(key, color);
      if (current) setResult({ key, color });
    };
    image.onerror = () => {
      colorCache.set(key, null);
      if (current) setResult({ key, color: null });
    };
    image.src = key;
    return () => {
      current = false;
    };
  }, [key]);

  if (!key) return null;
  if (result.key === key) return result.color;
  return colorCache.get(key) ?? null;
}
