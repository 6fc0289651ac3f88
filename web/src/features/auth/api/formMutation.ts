// The sign-in screens' forms send through mutations; `useActionState` stays in front so the
// submit button's pending state and the form's answer (field errors, kept values) work as before.
import { useActionState } from "react";
import type { UseMutationResult } from "@tanstack/react-query";

/** The form's answer and its action: each submission runs the mutation and shows what it answered. */
export function useMutationForm<State>(mutation: UseMutationResult<Awaited<State>, Error, FormData>, initial: Awaited<State>) {
  const { mutateAsync } = mutation;
  return useActionState((_previous: Awaited<State>, form: FormData) => mutateAsync(form), initial);
}
