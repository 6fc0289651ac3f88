// The user's radio stations, as the radio screen lists them, and their removal. The requests
// sit in the discovery actions, loaded on first use.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { RadioStation } from "@/api/contracts";
import { browseKeys } from "./keys";

const loadActions = () => import("../radio/discoveryActions");

/** Read again on every entry to the screen; a failure is shown at once, without a retry. */
export const radioStationsQuery = queryOptions({
  queryKey: browseKeys.radioStations(),
  queryFn: () => loadActions().then((actions) => actions.radioStationsAction()),
  staleTime: 0,
  retry: false,
});

export const useRadioStationsQuery = () => useQuery(radioStationsQuery);

/** Removes a station: resolves whether the service removed it, and then drops it from the list without a new read. */
export function useDeleteRadioStation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (stationId: string) =>
      loadActions()
        .then((actions) => actions.deleteRadioStationAction(stationId))
        .catch(() => false),
    onSuccess: (deleted, stationId) => {
      if (!deleted) return;
      client.setQueryData<RadioStation[]>(browseKeys.radioStations(), (list) => (list ?? []).filter((entry) => entry.id !== stationId));
    },
  });
}
