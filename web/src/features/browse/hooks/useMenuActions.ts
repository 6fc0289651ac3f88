import { useMemo } from "react";
import { useNavigate } from "react-router";
import { useUIStore } from "@/features/notify";
import type { MenuActions } from "../menus";

export function useMenuActions(): MenuActions {
  const navigate = useNavigate();
  return useMemo(
    () => ({
      navigate: (path: string) => void navigate(path),
      copyLink: (url: string) => {
        navigator.clipboard?.writeText(url).then(
          () => useUIStore.getState().showToast("Link copied to clipboard"),
          () => undefined,
        );
      },
    }),
    [navigate],
  );
}
