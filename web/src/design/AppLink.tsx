import type { ComponentPropsWithRef } from "react";
import { Link } from "react-router";
import { originUrl } from "@/api";
import { isExternalUrl, pathOf, urlScheme } from "@/config/routes";
import { useRouteTable } from "./routeTable";
import { scrollState } from "./navigation";

export type LinkTarget = { kind: "app"; to: string } | { kind: "outside"; href: string } | { kind: "inert" };

// Addresses from service data end up here too; only these may open outside the page.
// Anything else (javascript:, file:, data:, the page's own schemes) is drawn as text.
const outsideSchemes = new Set(["http", "https", "mailto", "tel"]);

export function linkTarget(href: string, isKnownPath: (path: string) => boolean): LinkTarget {
  if (isExternalUrl(href)) {
    const scheme = urlScheme(href);
    return scheme === null || outsideSchemes.has(scheme) ? { kind: "outside", href } : { kind: "inert" };
  }
  const path = pathOf(href);
  // An in-app path that is no route of the page is a page of the service's web site.
  if (href.startsWith("/") && path !== "/" && !isKnownPath(path)) return { kind: "outside", href: originUrl(href) };
  return { kind: "app", to: href };
}

export type AppLinkProps = Omit<ComponentPropsWithRef<"a">, "href"> & {
  href: string;
  /** Accepted for the screens' sake; chunks are prefetched by the route table instead. */
  prefetch?: boolean;
  replace?: boolean;
  /** False keeps the scroll position. */
  scroll?: boolean;
};

export function AppLink({ href, prefetch: _prefetch, replace, scroll, ...anchor }: AppLinkProps) {
  const target = linkTarget(href, useRouteTable().isKnownPath);
  switch (target.kind) {
    case "inert":
      return <a {...anchor} aria-disabled="true" />;
    case "outside":
      return <a {...anchor} href={target.href} target="_blank" rel="noopener noreferrer" />;
    case "app":
      return <Link {...anchor} to={target.to} replace={replace} preventScrollReset={scroll === false} state={scrollState(scroll)} />;
  }
}
