import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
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
        void navigate(path, { preventScrollReset: options?.scroll === false });
      },
      replace: (path, options) => {
        void navigate(path, { replace: true, preventScrollReset: options?.scroll === false });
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
