// Turning one kind of notification on or off; the service answers the whole list, which becomes
// the cached one.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { accountKeys } from "./keys";

export function useSaveNotificationPreference() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (preference: unknown) => (await import("../actions")).saveNotificationPreference(preference),
    onSuccess: (result) => {
      if (result.ok) queryClient.setQueryData(accountKeys.notifications(), result.preferences);
    },
  });
}
