// The Blends' writes: creating, joining and removing one. Each marks the Blend reads (the list
// and the invitations' member state).
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { createBlendAction, joinBlendAction, removeBlendAction } from "../blend/blendActions";
import { socialKeys } from "./keys";

function onBlendsChanged(queryClient: QueryClient) {
  return (result: { ok: boolean }) => {
    if (result.ok) void queryClient.invalidateQueries({ queryKey: socialKeys.blends() });
  };
}

export function useCreateBlendMutation() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: createBlendAction, onSuccess: onBlendsChanged(queryClient) });
}

export function useJoinBlend() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: joinBlendAction, onSuccess: onBlendsChanged(queryClient) });
}

export function useRemoveBlend() {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: removeBlendAction, onSuccess: onBlendsChanged(queryClient) });
}
