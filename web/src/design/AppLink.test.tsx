import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { describe, expect, it } from "vitest";
import { originUrl } from "@/api";
import { AppLink } from "./AppLink";
import { routeTableOf, RouteTableProvider, type FeatureRoute } from "./routeTable";

// A small route table: "/jam" and "/album/:id" are routes, "/download" is not.
const routes: FeatureRoute[] = ["/jam", "/album/:id"].map((path) => ({ path, Screen: () => null, access: "signedIn" }));

function renderLink(href: string) {
  render(
    <RouteTableProvider value={routeTableOf(routes)}>
      <MemoryRouter>
        <AppLink href={href}>Go</AppLink>
      </MemoryRouter>
    </RouteTableProvider>,
  );
  const link = screen.getByText("Go");
  return { href: link.getAttribute("href"), target: link.getAttribute("target"), rel: link.getAttribute("rel") };
}

const newContext = { target: "_blank", rel: "noopener noreferrer" };
const inPage = { target: null, rel: null };

describe("AppLink", () => {
  it.each([
    { name: "a route of the page", href: "/jam?x=1", expected: { href: "/jam?x=1", ...inPage } },
    { name: "the root", href: "/", expected: { href: "/", ...inPage } },
    { name: "a route with a fragment", href: "/album/a#tracks", expected: { href: "/album/a#tracks", ...inPage } },
    { name: "a path that is no route", href: "/download", expected: { href: originUrl("/download"), ...newContext } },
    { name: "another site", href: "https://other.example/a", expected: { href: "https://other.example/a", ...newContext } },
    { name: "a protocol-relative address", href: "//other.example/a", expected: { href: "//other.example/a", ...newContext } },
    { name: "an upper-case scheme", href: "HTTP://other.example/", expected: { href: "HTTP://other.example/", ...newContext } },
    { name: "an e-mail address", href: "mailto:help@tarvello.example", expected: { href: "mailto:help@tarvello.example", ...newContext } },
    { name: "a telephone number", href: "tel:+15550100", expected: { href: "tel:+15550100", ...newContext } },
  ])("links $name", ({ href, expected }) => {
    expect(renderLink(href)).toEqual(expected);
  });

  it.each(["javascript:alert(1)", "JavaScript:alert(1)", "data:text/html,<p>x</p>", "file:///etc/passwd", "app://localhost/home", "asset://localhost/x"])(
    "draws %s as inert text",
    (href) => {
      expect(renderLink(href)).toEqual({ href: null, target: null, rel: null });
    },
  );
});
