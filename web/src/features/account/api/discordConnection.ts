// The Discord connection's writes: sharing on or off, and disconnecting. Both change the Discord
// settings the Connections tab reads.
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { removeDiscordConnection, setDiscordSharing } from "../settings/connectionsTab";
import { accountKeys } from "./keys";

const onDiscordChanged = (queryClient: QueryClient) => (result: { ok: boolean }) => {
  if (result.ok) void queryClient.invalidateQueries({ queryKey: accountKeys.discord() });
};

export function useSetDiscordSharing() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: setDiscordSharing, onSuccess: onDiscordChanged(queryClient) });
}

export function useRemoveDiscordConnection() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: removeDiscordConnection, onSuccess: onDiscordChanged(queryClient) });
}
