import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, type RefObject } from "react";
import { useLocation, useNavigate, useSearchParams } from "react-router";

export interface NavigateOptions {
  /** false keeps the scroll position of the new page as it is. */
  scroll?: boolean;
}

export interface AppNavigate {
  push(path: string, options?: NavigateOptions): void;
  replace(path: string, options?: NavigateOptions): void;
  back(): void;
  forward(): void;
  prefetch(path?: string): void;
  refresh(): void;
}

/**
 * The verbs screens navigate with. The object stays the same as long as the router and the
 * query cache do; refresh refetches only the queries some mounted screen observes.
 */
export function useAppNavigate(): AppNavigate {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  return useMemo(
    () => ({
      push: (path, options) => {
        void navigate(path, { preventScrollReset: options?.scroll === false, state: scrollState(options?.scroll) });
      },
      replace: (path, options) => {
        void navigate(path, { replace: true, preventScrollReset: options?.scroll === false, state: scrollState(options?.scroll) });
      },
      back: () => {
        void navigate(-1);
      },
      forward: () => {
        void navigate(1);
      },
      prefetch: () => {},
      refresh: () => {
        void queryClient.invalidateQueries({ refetchType: "active", type: "active" });
      },
    }),
    [navigate, queryClient],
  );
}

// The screens scroll inside the main area, not the window, so the router's own scroll handling
// never reaches them: a navigation that keeps the scroll position says so in its state.
const keepScroll = { keepScroll: true } as const;

/** The history state of a navigation that keeps (`scroll` false) or resets the scroll position. */
export function scrollState(scroll: boolean | undefined): typeof keepScroll | undefined {
  return scroll === false ? keepScroll : undefined;
}

function keepsScroll(state: unknown): boolean {
  return typeof state === "object" && state !== null && "keepScroll" in state && state.keepScroll === true;
}

/**
 * Starts every new screen at its top: `area` is scrolled back whenever the path changes, unless
 * the navigation asked to keep the position. A change of the query alone (a search refined,
 * a tab chosen) stays on the same screen and keeps it.
 */
export function useScrollToTopOnNavigation(area: RefObject<HTMLElement | null>): void {
  const { pathname, state } = useLocation();
  const shown = useRef(pathname);
  useEffect(() => {
    if (shown.current === pathname) return;
    shown.current = pathname;
    if (keepsScroll(state)) return;
    const element = area.current;
    if (element) element.scrollTop = 0;
  }, [pathname, state, area]);
}

/** The current path of the router's location. */
export function usePathname(): string {
  return useLocation().pathname;
}

/** The current URL search parameters, read only. */
export function useQueryParams(): URLSearchParams {
  const [params] = useSearchParams();
  return params;
}

/** The id of the signed-in frame's main area. */
export const mainContentId = "main-content";

/**
 * Moves the focus to the main area, for a control that lets go of the focus (the keyboard goes
 * on from there rather than from the top of the document); answers false when there is none.
 */
export function focusMainContent(): boolean {
  const main = document.getElementById(mainContentId);
  main?.focus({ preventScroll: true });
  return main !== null && document.activeElement === main;
}
