// The user's own listening privacy: read when its menu first opens, each choice saved at once.
import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import type { ListeningPrivacy } from "@/api/contracts";
import { socialKeys } from "./keys";

// One attempt: the menu says at once that the settings could not be read, and asks again when
// it is opened again.
export const listeningPrivacyQuery = queryOptions({
  queryKey: socialKeys.listeningPrivacy(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchListeningPrivacy()),
  retry: false,
});

/** Saves one choice; the service's answer becomes the cached settings. */
export function useUpdateListeningPrivacy() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (patch: Partial<ListeningPrivacy>) => apiEndpoints.updateListeningPrivacy(patch),
    onSuccess: (result) => {
      if (result.ok) queryClient.setQueryData(listeningPrivacyQuery.queryKey, result.value);
    },
  });
}
