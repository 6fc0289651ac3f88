// Sending the onboarding choices. Onboarding ends with the auth-changed event, which reads the
// session afresh; the taste the settings show is marked here.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { submitTasteAction, type OnboardingFormState } from "../onboarding/submitTasteAction";
import { accountKeys } from "./keys";

const idle: OnboardingFormState = { status: "idle" };

export function useSubmitTaste() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (form: FormData) => submitTasteAction(idle, form),
    onSuccess: (state) => {
      if (state.status === "idle") void queryClient.invalidateQueries({ queryKey: accountKeys.taste() });
    },
  });
}
