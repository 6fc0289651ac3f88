// Signing in and registering with e-mail and password. The host keeps the session; the page hears
// of it through the auth-changed event, so there is no cached read to mark here.
import { useMutation } from "@tanstack/react-query";
import { idleFormStatus } from "../formStatus";
import { loginAction, registerAction } from "../actions";

export const useSignIn = () => useMutation({ mutationFn: (form: FormData) => loginAction(idleFormStatus, form) });

export const useRegister = () => useMutation({ mutationFn: (form: FormData) => registerAction(idleFormStatus, form) });
