import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { MemoryRouter } from "react-router";
import { describe, expect, it } from "vitest";
import { originUrl } from "@/api";
import { AppLink } from "./AppLink";
import { useAppNavigate, useScrollToTopOnNavigation, type AppNavigate } from "./navigation";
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

describe("the scroll position across navigations", () => {
  let navigate: AppNavigate | undefined;
  function Frame() {
    const area = useRef<HTMLElement>(null);
    useScrollToTopOnNavigation(area);
    navigate = useAppNavigate();
    return (
      <main ref={area} data-testid="area">
        <AppLink href="/album/b">Album b</AppLink>
        <AppLink href="/album/c" scroll={false}>
          Album c, same place
        </AppLink>
      </main>
    );
  }

  // Each case starts on the home screen scrolled down 235 px, then navigates once.
  it.each([
    { name: "a push to another screen", go: () => navigate!.push("/search?q=a"), top: 0 },
    { name: "a replace with another screen", go: () => navigate!.replace("/album/a"), top: 0 },
    { name: "a link to another screen", go: () => fireEvent.click(screen.getByText("Album b")), top: 0 },
    { name: "going back to the screen before", go: () => navigate!.back(), top: 0 },
    { name: "a push that keeps the position", go: () => navigate!.push("/album/a", { scroll: false }), top: 235 },
    { name: "a link that keeps the position", go: () => fireEvent.click(screen.getByText("Album c, same place")), top: 235 },
    { name: "a new query on the same screen", go: () => navigate!.replace("/home?tab=2"), top: 235 },
  ])("$name leaves the area at $top", ({ go, top }) => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <RouteTableProvider value={routeTableOf(routes)}>
          <MemoryRouter initialEntries={["/jam", "/home"]} initialIndex={1}>
            <Frame />
          </MemoryRouter>
        </RouteTableProvider>
      </QueryClientProvider>,
    );
    const area = screen.getByTestId("area");
    area.scrollTop = 235;
    act(() => go());
    expect(area.scrollTop).toBe(top);
  });
});
