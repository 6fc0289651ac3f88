import { useSearchParams } from "react-router";
import { AppLink } from "@/design";
import { screenNextPath, withNext } from "../actions";
import { useMutationForm } from "../api/formMutation";
import { useSignIn } from "../api/signIn";
import { AuthCard, AuthFormMessage, EmailField, PasswordField, SubmitButton } from "../components/AuthFields";
import { ProviderSignIn } from "../components/OAuthButtons";
import { idleFormStatus } from "../formStatus";

function LoginForm({ next }: { next: string }) {
  const [state, action] = useMutationForm(useSignIn(), idleFormStatus);
  const error = state.status === "error" ? state : null;
  return (
    <form action={action} className="flex flex-col gap-4" noValidate>
      <input type="hidden" name="next" value={next} />
      <AuthFormMessage message={error?.message ?? ""} />
      <EmailField defaultValue={error?.values.email} />
      <PasswordField name="password" label="Password" autoComplete="current-password" />
      <div className="-mt-1 flex justify-end">
        <AppLink href="/forgot-password" className="focus-ring rounded text-[13px] font-semibold text-white/70 hover:text-white hover:underline">
          Forgot your password?
        </AppLink>
      </div>
      <SubmitButton label="Log in" pendingLabel="Logging in…" />
    </form>
  );
}

export function LoginScreen() {
  const [search] = useSearchParams();
  const next = screenNextPath(search);
  return (
    <AuthCard
      title="Log in to Tarvello"
      subtitle="Listen, discover, connect, understand."
      footerPrompt="Don't have an account?"
      footerHref={withNext("/register", next)}
      footerLabel="Sign up for Tarvello"
    >
      <ProviderSignIn next={next}>
        <LoginForm next={next} />
      </ProviderSignIn>
    </AuthCard>
  );
}
