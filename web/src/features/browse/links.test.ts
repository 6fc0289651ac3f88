import { describe, expect, it } from "vitest";
import { routeTableOf } from "@/design";
import { browseRoutes } from "./routes";
import { inAppPath } from "./links";

const { isKnownPath } = routeTableOf(browseRoutes);

describe("inAppPath", () => {
  it.each([
    ["/album/alb-01", "/album/alb-01"],
    ["/artist/AC%2FDC", "/artist/AC%2FDC"],
    ["https://example.com/album/x", null],
    ["//example.com/album/x", null],
    ["javascript:alert(1)", null],
    ["/no-such-page", null],
    ["", null],
  ])("%j leads to %j", (href, expected) => expect(inAppPath(href, isKnownPath)).toBe(expected));
});
