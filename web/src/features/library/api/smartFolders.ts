// Smart folders: the service's grouping of the user's playlists, and the step that files the
// groups into folders. The grouping sits under the library's key: a change to the lists (a new
// folder, a playlist moved) marks it too.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { SmartFolderDimension } from "@/api/contracts";
import { autoOrganizeAction, smartFoldersAction } from "../intelligence/libraryIntelligence";
import { libraryKeys } from "./keys";

/** Throws on a failed read, once, without a retry: the section then hides itself. */
export const smartFoldersQuery = queryOptions({ queryKey: libraryKeys.smartFolders(), queryFn: smartFoldersAction, retry: false });

export const useSmartFolders = () => useQuery(smartFoldersQuery);

/** Files one dimension's groups into folders; null when refused. A success marks the grouping. */
export function useAutoOrganize() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (dimension: SmartFolderDimension) => autoOrganizeAction(dimension).catch(() => null),
    onSuccess: (result) => {
      if (!result) return;
      void queryClient.invalidateQueries({ queryKey: libraryKeys.smartFolders() });
    },
  });
}
