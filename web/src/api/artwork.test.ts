// @vitest-environment node
import { describe, expect, it } from "vitest";
import { artworkCacheKey, base64UrlEncode, imageProxyUrl, isProxiedArtworkHost, replaceLocalArtwork, resolveArtworkUrl, setLocalArtwork } from "./artwork";
import { bareTrackId, bestDownloadUrl, isSameTrack, ownTrackKey, stripCatalogPrefix } from "./catalogIds";
import { serviceOrigin } from "./service";

describe("artwork URLs", () => {
  it.each([
    ["https://i.scdn.co/image/x", true],
    ["https://scdn.co/image/x", true],
    ["https://notscdn.co/image/x", false],
    ["http://i.scdn.co/image/x", false],
    ["https://i.ytimg.com/vi/x.jpg", false],
    ["https://lh3.googleusercontent.com/x", true],
    ["not a url", false],
    ["", false],
  ])("%s is proxied: %s", (url, proxied) => {
    expect(isProxiedArtworkHost(url)).toBe(proxied);
  });

  it("builds the proxy URL from the base64url form of the whole URL", () => {
    const url = "https://is1-ssl.mzstatic.com/image/a?b=ü";
    expect(base64UrlEncode("ü?>")).toBe("w7w_Pg");
    expect(imageProxyUrl(url, 64)).toBe(`${serviceOrigin}/api/image/${base64UrlEncode(url)}.webp?w=64`);
    expect(imageProxyUrl("http://i.scdn.co/x")).toBe("http://i.scdn.co/x");
    expect(imageProxyUrl(null)).toBeNull();
  });

  it("prefers the offline copy of any size of a catalogue image", () => {
    expect(artworkCacheKey("https://c/150x150/a-150x150.jpg")).toBe("https://c//a-150x150.jpg");
    replaceLocalArtwork([["https://i.scdn.co/500x500/a.jpg", "asset://localhost/a.jpg"]]);
    setLocalArtwork("https://x.example/b.jpg", "asset://localhost/b.jpg");
    expect(resolveArtworkUrl("https://i.scdn.co/50x50/a.jpg")).toBe("asset://localhost/a.jpg");
    expect(resolveArtworkUrl("https://x.example/b.jpg")).toBe("asset://localhost/b.jpg");
    replaceLocalArtwork([]);
    expect(resolveArtworkUrl("https://x.example/b.jpg")).toBe("https://x.example/b.jpg");
  });
});

describe("catalogue identifiers", () => {
  it.each([
    ["tarvello:track:abc ", "abc"],
    ["abc", "abc"],
    ["tarvello:track:", ""],
    [42, ""],
  ])("the bare id of %j is %j", (value, bare) => {
    expect(bareTrackId(value)).toBe(bare);
  });

  it("builds, strips and compares keys", () => {
    expect(ownTrackKey(" jiosaavn:track:x")).toBe("tarvello:track:x");
    expect(ownTrackKey("")).toBe("");
    expect(stripCatalogPrefix("jiosaavn:album:7", "album")).toBe("7");
    expect(stripCatalogPrefix(" tarvello:album:7", "album")).toBe(" tarvello:album:7");
    expect(isSameTrack("tarvello:track:abc", "abc")).toBe(true);
    expect(isSameTrack(":", "x:")).toBe(true);
    expect(isSameTrack(null, "abc")).toBe(false);
  });

  it.each([
    [[{ quality: "96kbps", url: "a" }, { quality: "320kbps", url: "b" }], "b"],
    [[{ quality: "high", url: "a" }, { quality: "320kbps", url: "b" }], "a"],
    [[{ quality: "320kbps", url: "a" }, { quality: "best", url: "b" }, { quality: "160kbps", url: "c" }], "a"],
    [[], ""],
  ])("the best download of %j is %j", (downloadUrl, url) => {
    expect(bestDownloadUrl({ downloadUrl })).toBe(url);
  });
});
