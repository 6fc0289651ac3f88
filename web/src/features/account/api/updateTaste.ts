// Saving the genres and artists the user likes.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { accountKeys } from "./keys";

export function useUpdateTaste() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (form: FormData) => (await import("../actions")).updateTasteAction(form),
    onSuccess: (result) => {
      if ("success" in result) void queryClient.invalidateQueries({ queryKey: accountKeys.taste() });
    },
  });
}
