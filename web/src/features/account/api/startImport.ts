// Starting a Spotify import: the new job joins the overview's history.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { startImportAction } from "../import/importActions";
import { accountKeys } from "./keys";

export function useStartImport() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: startImportAction,
    onSuccess: (result) => {
      if (result.ok) void queryClient.invalidateQueries({ queryKey: accountKeys.importOverview() });
    },
  });
}
