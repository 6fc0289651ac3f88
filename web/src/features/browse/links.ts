import { linkTarget } from "@/app/AppLink";

/** The in-app path an address from the service leads to, or null when it leads anywhere else. */
export function inAppPath(href: string): string | null {
  const target = linkTarget(href);
  return target.kind === "app" && target.to.startsWith("/") && !target.to.startsWith("//") ? target.to : null;
}
