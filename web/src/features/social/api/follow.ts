// Following and blocking change who the user follows: the profiles' counts and states and the
// friends' lists, and a block the list of blocked accounts. A write marks those reads; the
// screens keep their own result handling.
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { setBlockedAction, toggleFollowAction } from "../actions";
import { socialKeys } from "./keys";

function invalidateFollowReads(queryClient: QueryClient) {
  void queryClient.invalidateQueries({ queryKey: socialKeys.profiles() });
  void queryClient.invalidateQueries({ queryKey: socialKeys.friends() });
}

export function useToggleFollow() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: toggleFollowAction,
    onSuccess: (result) => {
      if (result.ok) invalidateFollowReads(queryClient);
    },
  });
}

export function useSetBlocked() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: setBlockedAction,
    onSuccess: (result) => {
      if (!result.ok) return;
      invalidateFollowReads(queryClient);
      void queryClient.invalidateQueries({ queryKey: socialKeys.blocked() });
    },
  });
}
