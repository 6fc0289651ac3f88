// The Spotify link's writes on the import screen: showing a public profile's playlists, and
// disconnecting. Both change the import overview (who is connected, what can be imported).
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { disconnectSpotifyAction, linkSpotifyProfileAction } from "../import/importActions";
import { accountKeys } from "./keys";

const onConnectionChanged = (queryClient: QueryClient) => (result: { ok: boolean }) => {
  if (result.ok) void queryClient.invalidateQueries({ queryKey: accountKeys.importOverview() });
};

export function useLinkSpotifyProfile() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: linkSpotifyProfileAction, onSuccess: onConnectionChanged(queryClient) });
}

export function useDisconnectSpotify() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: disconnectSpotifyAction, onSuccess: onConnectionChanged(queryClient) });
}
