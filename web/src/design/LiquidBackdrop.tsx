import { ArtworkCanvas } from "./ArtworkCanvas";

export type BackdropKind = "artwork" | "gradient" | "solid" | "image";

export interface LiquidBackdropViewProps {
  background: BackdropKind;
  /** The four stops of the chosen gradient, for the "gradient" background. */
  gradientStops?: readonly string[];
  backgroundImageUrl?: string | null;
  /** The playing track's artwork, for the "artwork" background. */
  artworkUrl?: string | null;
}

/**
 * The window backdrop behind the signed-in layout: a gradient, the playing artwork blurred
 * far beyond the window's edges, or the user's own image, under a shade or dim layer.
 */
export function LiquidBackdropView({ background, gradientStops, backgroundImageUrl, artworkUrl }: LiquidBackdropViewProps) {
  const style =
    background === "gradient" && gradientStops?.length
      ? { background: `linear-gradient(155deg, ${gradientStops.join(", ")})` }
      : undefined;
  return (
    <div className="liquid-backdrop" aria-hidden="true" style={style} data-background={background}>
      {/* The picture fills a box placed by its edges: a canvas or image sized in percentages is
          laid out again, and so repainted whole, on every layout of the page (a key typed in
          the title bar's search cost a repaint of the whole window). */}
      {background === "artwork" && artworkUrl ? (
        <div className="liquid-backdrop-art">
          <ArtworkCanvas src={artworkUrl} className="liquid-backdrop-fill" blurred />
        </div>
      ) : null}
      {background === "image" && backgroundImageUrl ? (
        <div className="liquid-backdrop-image">
          <img src={backgroundImageUrl} alt="" decoding="async" className="liquid-backdrop-fill" />
        </div>
      ) : null}
      {background === "artwork" ? <div className="liquid-backdrop-shade" /> : <div className="liquid-backdrop-dim" />}
    </div>
  );
}
