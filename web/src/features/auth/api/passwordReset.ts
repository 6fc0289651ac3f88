// The password-reset writes. A reset that went through, or that the service refused because the
// link is spent, also settles the link's cached status, so the link is not offered again as valid.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { requestPasswordResetAction, resetPasswordAction, type ForgotPasswordState, type ResetPasswordState } from "../passwordReset";
import { authKeys } from "./keys";
import type { TokenStatus } from "./resetTokenStatus";

const idle = { status: "idle" } as const;

export const useRequestPasswordReset = () =>
  useMutation<ForgotPasswordState, Error, FormData>({ mutationFn: (form) => requestPasswordResetAction(idle, form) });

/** The link's status after an answer to a reset, or undefined when the answer says nothing of it. */
export function tokenStatusAfterReset(state: ResetPasswordState): TokenStatus | undefined {
  if (state.status === "done") return "used";
  if (state.status === "dead") return state.reason;
  return undefined;
}

export function useResetPassword(token: string) {
  const queryClient = useQueryClient();
  return useMutation<ResetPasswordState, Error, FormData>({
    mutationFn: (form) => resetPasswordAction(token)(idle, form),
    onSuccess: (state) => {
      const status = tokenStatusAfterReset(state);
      if (status) queryClient.setQueryData<TokenStatus>(authKeys.resetToken(token), status);
    },
  });
}
