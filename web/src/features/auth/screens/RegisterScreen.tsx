import { useSearchParams } from "react-router";
import { screenNextPath, withNext } from "../actions";
import { useMutationForm } from "../api/formMutation";
import { useRegister } from "../api/signIn";
import { AuthCard, AuthFormMessage, EmailField, PasswordField, SubmitButton, TextField } from "../components/AuthFields";
import { ProviderSignIn } from "../components/OAuthButtons";
import { idleFormStatus } from "../formStatus";
import { passwordHint } from "../passwordReset";

function RegisterForm({ next }: { next: string }) {
  const [state, action] = useMutationForm(useRegister(), idleFormStatus);
  const error = state.status === "error" ? state : null;
  return (
    <form action={action} className="flex flex-col gap-4" noValidate>
      <input type="hidden" name="next" value={next} />
      <AuthFormMessage message={error?.message ?? ""} />
      <TextField
        name="displayName"
        label="What should we call you?"
        autoComplete="nickname"
        placeholder="Your name"
        maxLength={60}
        defaultValue={error?.values.displayName}
        error={error?.fieldErrors?.displayName}
      />
      <EmailField defaultValue={error?.values.email} error={error?.fieldErrors?.email} />
      <PasswordField name="password" label="Password" autoComplete="new-password" hint={passwordHint} error={error?.fieldErrors?.password} />
      <SubmitButton label="Create account" pendingLabel="Creating account…" />
    </form>
  );
}

export function RegisterScreen() {
  const [search] = useSearchParams();
  const next = screenNextPath(search);
  return (
    <AuthCard
      title="Sign up for Tarvello"
      subtitle="Free to start. Cancel whenever you like."
      footerPrompt="Already have an account?"
      footerHref={withNext("/login", next)}
      footerLabel="Log in"
    >
      <ProviderSignIn next={next}>
        <RegisterForm next={next} />
      </ProviderSignIn>
    </AuthCard>
  );
}
