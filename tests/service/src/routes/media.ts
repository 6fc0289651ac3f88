import { header, type Reply } from "../http.ts";
import { artworkPng, parseRange, toneWav } from "../media.ts";
import { intParam, notFound } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";

function bytesReply(ctx: RouteContext, body: Buffer, contentType: string): Reply {
  const base = { "content-type": contentType, "accept-ranges": "bytes", "cache-control": "public, max-age=3600" };
  const range = parseRange(header(ctx.headers, "range"), body.length);
  if (range === "unsatisfiable") {
    return { status: 416, body: Buffer.alloc(0), headers: { ...base, "content-range": `bytes */${body.length}` } };
  }
  if (!range) return { status: 200, body, headers: base };
  return {
    status: 206,
    body: body.subarray(range.start, range.end + 1),
    headers: { ...base, "content-range": `bytes ${range.start}-${range.end}/${body.length}` },
  };
}

// Pictures answer as a public image CDN does: the same bytes for every origin, readable by any
// page ("*"), and so not varying by origin. One cached copy then serves both the plain <img>
// and the page's CORS read of the same address (for its colour), online and offline.
function imageReply(ctx: RouteContext, key: string): Reply {
  const size = intParam(ctx.query.get("w"), 300, 16, 1000);
  const reply = bytesReply(ctx, artworkPng(key, size), "image/png");
  return { ...reply, headers: { ...reply.headers, "access-control-allow-origin": "*" } };
}

/** Base64url text (no padding) → the UTF-8 text it encodes, or null. */
function decodeBase64Url(text: string): string | null {
  if (!/^[A-Za-z0-9_-]+$/.test(text)) return null;
  return Buffer.from(text, "base64url").toString("utf8");
}

export const mediaRoutes: Route[] = [
  {
    method: "GET",
    path: "/media/audio/:file",
    auth: false,
    handle: (ctx) => {
      const id = ctx.params.file.replace(/\.wav$/, "");
      const track = ctx.world.playable(id);
      if (!track || !ctx.params.file.endsWith(".wav")) return notFound("The song");
      return bytesReply(ctx, toneWav(track.id, track.frequencyHz, track.durationMs, track.ladder), "audio/wav");
    },
  },
  {
    method: "GET",
    path: "/media/art/:file",
    auth: false,
    handle: (ctx) => (ctx.params.file.endsWith(".png") ? imageReply(ctx, ctx.params.file.slice(0, -4)) : notFound("The image")),
  },
  {
    // The image proxy: the base64url form of an image URL, ".webp" and a width. The
    // test service never fetches the URL; it draws an image whose colours follow from it.
    method: "GET",
    path: "/api/image/:file",
    auth: false,
    handle: (ctx) => {
      const source = ctx.params.file.endsWith(".webp") ? decodeBase64Url(ctx.params.file.slice(0, -5)) : null;
      return source ? imageReply(ctx, source) : notFound("The image");
    },
  },
];
