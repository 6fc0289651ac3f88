// Changing (or first setting) the password changes the account's sign-in methods.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { changePasswordAction } from "../settings/securityActions";
import { accountKeys } from "./keys";

export function useChangePassword() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: changePasswordAction,
    onSuccess: (result) => {
      if ("success" in result) void queryClient.invalidateQueries({ queryKey: accountKeys.security() });
    },
  });
}
