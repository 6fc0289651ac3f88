import { CircleCheck, Link2Off, TimerOff } from "lucide-react";
import type { ReactNode } from "react";
import { useSearchParams } from "react-router";
import { AppLink } from "@/design";
import { useMutationForm } from "../api/formMutation";
import { useResetPassword } from "../api/passwordReset";
import { useResetTokenStatus } from "../api/resetTokenStatus";
import { AuthCard, AuthFormMessage, PasswordField, primaryButtonClass, SubmitButton } from "../components/AuthFields";
import {
  passwordHint,
  resetLinkProblems,
  type ResetLinkReason,
  type ResetPasswordState,
} from "../passwordReset";

/** The card of the reset screen; its heading names the state the link is in. */
function ResetCard({ title, subtitle, children }: { title: string; subtitle: string; children: ReactNode }) {
  return (
    <AuthCard title={title} subtitle={subtitle} footerPrompt="Know your password?" footerHref="/login" footerLabel="Back to log in">
      {children}
    </AuthCard>
  );
}

const chooseTitle = "Choose a new password";
const chooseSubtitle = "Pick something you have not used on Tarvello before.";

/** A link that can no longer reset a password: the card says only that, and the way to a new one. */
export function ResetLinkProblem({ reason }: { reason: ResetLinkReason }) {
  const problem = resetLinkProblems[reason];
  const Icon = reason === "expired" ? TimerOff : Link2Off;
  return (
    <ResetCard title={problem.title} subtitle={problem.body}>
      <div className="flex flex-col items-center gap-3 text-center">
        <Icon size={36} aria-hidden="true" className="text-white/70" />
        <AppLink href="/forgot-password" className={primaryButtonClass}>
          Request a new link
        </AppLink>
      </div>
    </ResetCard>
  );
}

export function ResetPasswordForm({ token, initial }: { token: string; initial: ResetPasswordState }) {
  const [state, action] = useMutationForm(useResetPassword(token), initial);
  if (state.status === "dead") return <ResetLinkProblem reason={state.reason} />;
  if (state.status === "done")
    return (
      <ResetCard title="Password updated" subtitle="You have been signed out everywhere else. Log in with your new password to pick up where you left off.">
        <div className="flex flex-col items-center gap-3 text-center" role="status">
          <CircleCheck size={36} aria-hidden="true" className="text-brand" />
          <AppLink href="/login" className={primaryButtonClass}>
            Log in
          </AppLink>
        </div>
      </ResetCard>
    );
  return (
    <ResetCard title={chooseTitle} subtitle={chooseSubtitle}>
      <form action={action} className="flex flex-col gap-4">
        <AuthFormMessage message={state.status === "error" ? state.message : ""} />
        <PasswordField name="password" label="New password" autoComplete="new-password" hint={passwordHint} />
        <PasswordField name="confirmPassword" label="Confirm new password" autoComplete="new-password" />
        <SubmitButton label="Reset password" pendingLabel="Resetting…" />
      </form>
    </ResetCard>
  );
}

function CheckedResetForm({ token }: { token: string }) {
  const status = useResetTokenStatus(token);
  if (!status.data)
    return (
      <ResetCard title={chooseTitle} subtitle={chooseSubtitle}>
        <div role="status" aria-label="Checking the link" className="h-24" />
      </ResetCard>
    );
  const initial: ResetPasswordState = status.data === "valid" ? { status: "idle" } : { status: "dead", reason: status.data };
  return <ResetPasswordForm token={token} initial={initial} />;
}

export function ResetPasswordScreen() {
  const [search] = useSearchParams();
  const token = search.get("token") ?? "";
  if (token) return <CheckedResetForm key={token} token={token} />;
  return (
    <ResetCard title={chooseTitle} subtitle="Open the link from your email to continue.">
      <p className="text-center text-sm text-white/70">That reset link is missing its token.</p>
    </ResetCard>
  );
}
