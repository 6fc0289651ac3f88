// The profile's writes: its fields, and its avatar and banner. They change the signed-in user's
// record and the public profile the social screens show.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { socialKeys } from "@/features/social";
import { accountKeys } from "./keys";

/** Marks the reads a profile change shows in: the user's record and the public profiles. */
export function useMarkProfileChanged(): () => void {
  const queryClient = useQueryClient();
  return useCallback(() => {
    void queryClient.invalidateQueries({ queryKey: accountKeys.me() });
    void queryClient.invalidateQueries({ queryKey: socialKeys.profiles() });
  }, [queryClient]);
}

export function useUpdateProfile() {
  const markChanged = useMarkProfileChanged();
  return useMutation({
    // The form actions load with the first save, not with the screen.
    mutationFn: async (form: FormData) => (await import("../actions")).updateProfileAction(form),
    onSuccess: (result) => {
      if ("success" in result) markChanged();
    },
  });
}
