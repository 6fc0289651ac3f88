import { useEffect, useId, useState, type CSSProperties, type ImgHTMLAttributes } from "react";
import { resolveArtworkUrl } from "@/api";

export type ImgProps = Omit<ImgHTMLAttributes<HTMLImageElement>, "src" | "width" | "height" | "placeholder"> & {
  src: string;
  alt: string;
  width?: number | string;
  height?: number | string;
  fill?: boolean;
  priority?: boolean;
  // Accepted for callers written against an optimising image element; the page has none.
  quality?: number;
  sizes?: string;
  unoptimized?: boolean;
  placeholder?: string;
  blurDataURL?: string;
};

const fillStyle: CSSProperties = { position: "absolute", inset: 0, width: "100%", height: "100%" };

/** A plain image element: decoded off the main thread, lazy unless it is a priority image. */
export function Img({
  src,
  alt,
  width,
  height,
  fill,
  priority,
  quality: _quality,
  sizes: _sizes,
  unoptimized: _unoptimized,
  placeholder: _placeholder,
  blurDataURL: _blurDataURL,
  style,
  ...rest
}: ImgProps) {
  return (
    <img
      {...rest}
      src={src}
      alt={alt}
      decoding="async"
      loading={priority ? "eager" : "lazy"}
      width={fill ? undefined : width}
      height={fill ? undefined : height}
      style={fill ? { ...fillStyle, ...style } : style}
    />
  );
}

/**
 * Fills its positioned parent with the artwork at 1000 px, shown only once it has decoded;
 * a failed decode shows nothing. A new source abandons the pending one.
 */
export function PreloadedImage({ src, className = "object-cover", alt = "" }: { src: string; className?: string; alt?: string }) {
  const [ready, setReady] = useState<string | null>(null);
  const url = resolveArtworkUrl(src, 1000);

  useEffect(() => {
    let current = true;
    setReady(null);
    const image = new Image();
    image.src = url;
    image
      .decode()
      .then(() => {
        if (current) setReady(url);
      })
      .catch(() => {
        if (current) setReady(null);
      });
    return () => {
      current = false;
      image.src = "";
    };
  }, [url]);

  if (ready !== url) return null;
  return <img src={url} alt={alt} decoding="sync" className={className} style={fillStyle} />;
}

// The logo is drawn here rather than loaded: the mark is the application icon (a rounded
// tile with a five-bar sound wave, as icons/make-icons.sh draws it) and the word is text in
// the current colour, so it needs no file and reads in either theme.
const waveBars = [30, 58, 76, 46, 22];

function BrandMark({ size }: { size: number }) {
  const gradient = `tarvello-mark-${useId().replace(/[^a-zA-Z0-9_-]/g, "")}`;
  return (
    <svg aria-hidden="true" viewBox="0 0 100 100" width={size} height={size} className="shrink-0">
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#7c3aed" />
          <stop offset="1" stopColor="#db2777" />
        </linearGradient>
      </defs>
      <rect width="100" height="100" rx="22" fill={`url(#${gradient})`} />
      {waveBars.map((height, index) => (
        <rect key={index} x={20 + index * 14} y={(100 - height) / 2} width="9" height={height} rx="4.5" fill="#fff" />
      ))}
    </svg>
  );
}

/** The stacked logo of the sign-in screens, at the given height: the mark over the name. */
export function BrandLockup({ height }: { height: number }) {
  return (
    <span role="img" aria-label="Tarvello" className="inline-flex flex-col items-center text-textBright" style={{ height, gap: height * 0.06 }}>
      <BrandMark size={Math.round(height * 0.64)} />
      <span aria-hidden="true" className="font-title leading-none font-bold tracking-tight" style={{ fontSize: Math.round(height * 0.24) }}>
        Tarvello
      </span>
    </span>
  );
}

/** The wide logo of the footer, 26 px high: the mark beside the name. */
export function FooterLockup() {
  const height = 26;
  return (
    <span role="img" aria-label="Tarvello" className="inline-flex items-center text-textBright" style={{ height, gap: height * 0.3 }}>
      <BrandMark size={height} />
      <span aria-hidden="true" className="font-title leading-none font-bold tracking-tight" style={{ fontSize: Math.round(height * 0.62) }}>
        Tarvello
      </span>
    </span>
  );
}
