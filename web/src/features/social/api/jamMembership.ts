// The jam's writes: starting, joining, ending or leaving, its permissions and its members. Each
// marks the jam reads (the summary the panel and the jam screen show, an invitation's state).
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import {
  endJamAction,
  joinJamAction,
  leaveJamAction,
  removeJamMemberAction,
  startJamAction,
  updateJamPermissionsAction,
} from "../jam/jamActions";
import { socialKeys } from "./keys";

function onJamChanged(queryClient: QueryClient) {
  return (result: { ok: boolean }) => {
    if (result.ok) void queryClient.invalidateQueries({ queryKey: socialKeys.jam() });
  };
}

export function useStartJam() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: startJamAction, onSuccess: onJamChanged(queryClient) });
}

export function useJoinJam() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: joinJamAction, onSuccess: onJamChanged(queryClient) });
}

/** Ends the jam for a host, leaves it for a guest. */
export function useEndOrLeaveJam() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: (isHost: boolean) => (isHost ? endJamAction() : leaveJamAction()), onSuccess: onJamChanged(queryClient) });
}

export function useUpdateJamPermissions() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: updateJamPermissionsAction, onSuccess: onJamChanged(queryClient) });
}

export function useRemoveJamMember() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: removeJamMemberAction, onSuccess: onJamChanged(queryClient) });
}
