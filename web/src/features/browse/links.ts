import { linkTarget, useRouteTable } from "@/design";

/** The in-app path an address from the service leads to, or null when it leads anywhere else. */
export function inAppPath(href: string, isKnownPath: (path: string) => boolean): string | null {
  const target = linkTarget(href, isKnownPath);
  return target.kind === "app" && target.to.startsWith("/") && !target.to.startsWith("//") ? target.to : null;
}

/** `inAppPath` with the page's own route table. */
export function useInAppPath(): (href: string) => string | null {
  const { isKnownPath } = useRouteTable();
  return (href) => inAppPath(href, isKnownPath);
}
