// The paths every layer may name and the small path checks they share. Each feature
// declares its own screens' paths in its routes.ts; the router puts them together.

export const homePath = "/home";
export const loginPath = "/login";
export const onboardingPath = "/onboarding";

export const publicAuthPaths = ["/login", "/register", "/forgot-password", "/reset-password"] as const;
export type PublicAuthPath = (typeof publicAuthPaths)[number];

/** True for a sign-in path or any path below one ("/login/x" counts, "/loginx" does not). */
export function isPublicAuthPath(path: string): boolean {
  return publicAuthPaths.some((prefix) => path === prefix || path.startsWith(prefix + "/"));
}

const schemePattern = /^[a-z][a-z0-9+.-]*:/i;

/** True for an address with a scheme ("https:", "mailto:", ...) or a protocol-relative one. */
export function isExternalUrl(url: string): boolean {
  return schemePattern.test(url) || url.startsWith("//");
}

/** The scheme of an address, lower-cased, or null when it has none. */
export function urlScheme(url: string): string | null {
  const match = schemePattern.exec(url);
  return match ? match[0].slice(0, -1).toLowerCase() : null;
}

/**
 * Where to go after signing in: the value when it is an in-app path, else the home path.
 * Refuses protocol-relative forms ("//host", "/\host", which browsers read as "//host"),
 * the bare root and the sign-in pages themselves, so a crafted link cannot send the user
 * off the application or into a loop.
 */
export function safeNextPath(value: unknown): string {
  if (typeof value !== "string" || !value.startsWith("/") || value === "/") return homePath;
  if (value.startsWith("//") || value.startsWith("/\\")) return homePath;
  if (value.startsWith("/login") || value.startsWith("/register")) return homePath;
  return value;
}

/** The path part of an href: the text before the first "?" or "#". */
export function pathOf(href: string): string {
  const end = href.search(/[?#]/);
  return end === -1 ? href : href.slice(0, end);
}
