import { useEffect, useState, type CSSProperties, type ImgHTMLAttributes } from "react";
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

const stacked = { src: "/marketing/tarvello-stacked.png", width: 159, height: 132 };
const lockup = { src: "/marketing/tarvello-lockup.png", width: 202, height: 40 };

function Brand({ image, height }: { image: typeof stacked; height: number }) {
  return <Img src={image.src} alt="Tarvello" height={height} width={Math.round((image.width * height) / image.height)} />;
}

/** The stacked logo of the sign-in screens, at the given height. */
export function BrandLockup({ height }: { height: number }) {
  return <Brand image={stacked} height={height} />;
}

/** The wide logo of the footer, 26 px high. */
export function FooterLockup() {
  return <Brand image={lockup} height={26} />;
}
