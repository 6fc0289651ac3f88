import { MailCheck } from "lucide-react";
import { AppLink, cn } from "@/design";
import { AuthCard, AuthFormMessage, EmailField, primaryButtonClass, SubmitButton } from "../components/AuthFields";
import { useMutationForm } from "../api/formMutation";
import { useRequestPasswordReset } from "../api/passwordReset";
import type { ForgotPasswordState } from "../passwordReset";

const idle: ForgotPasswordState = { status: "idle" };

export function ForgotPasswordForm() {
  const [state, action] = useMutationForm(useRequestPasswordReset(), idle);
  if (state.status === "sent")
    return (
      <div className="flex flex-col items-center gap-3 text-center" role="status">
        <MailCheck size={36} aria-hidden="true" className="text-brand" />
        <p className="text-lg font-bold text-white">Check your inbox</p>
        <p className="text-sm text-white/70">
          We sent a reset link to <strong className="text-white">{state.email}</strong>. The link works once and expires in 24 hours.
        </p>
        <AppLink href="/login" className={cn(primaryButtonClass, "mt-2")}>
          Back to log in
        </AppLink>
      </div>
    );
  const error = state.status === "error" ? state : null;
  return (
    <form action={action} className="flex flex-col gap-4">
      <AuthFormMessage message={error?.message ?? ""} />
      <EmailField defaultValue={error?.email} invalid={error !== null} />
      <SubmitButton label="Send reset link" pendingLabel="Sending…" />
    </form>
  );
}

export function ForgotPasswordScreen() {
  return (
    <AuthCard
      title="Reset your password"
      subtitle="We will email you a link to choose a new one."
      footerPrompt="Remembered it?"
      footerHref="/login"
      footerLabel="Back to log in"
    >
      <ForgotPasswordForm />
    </AuthCard>
  );
}
