import { useQuery } from "@tanstack/react-query";
import { CircleCheck, Link2Off, TimerOff } from "lucide-react";
import { useActionState, useMemo } from "react";
import { useSearchParams } from "react-router";
import { apiEndpoints } from "@/api";
import { AppLink, cn } from "@/design";
import { AuthCard, AuthFormMessage, PasswordField, primaryButtonClass, SubmitButton } from "../components/AuthFields";
import {
  passwordHint,
  resetLinkProblems,
  resetPasswordAction,
  type ResetLinkReason,
  type ResetPasswordState,
} from "../passwordReset";

type TokenStatus = "valid" | ResetLinkReason;

/** The token's status as the service tells it; a failed request counts as an invalid link. */
export async function loadResetTokenStatus(token: string): Promise<TokenStatus> {
  const result = await apiEndpoints.fetchResetTokenStatus(token);
  return result.ok ? result.value.status : "invalid";
}

export function ResetLinkProblem({ reason }: { reason: ResetLinkReason }) {
  const problem = resetLinkProblems[reason];
  const Icon = reason === "expired" ? TimerOff : Link2Off;
  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <Icon size={36} aria-hidden="true" className="text-white/70" />
      <h2 className="text-lg font-bold text-white">{problem.title}</h2>
      <p className="text-sm text-white/70">{problem.body}</p>
      <AppLink href="/forgot-password" className={cn(primaryButtonClass, "mt-2")}>
        Request a new link
      </AppLink>
    </div>
  );
}

export function ResetPasswordForm({ token, initial }: { token: string; initial: ResetPasswordState }) {
  const reset = useMemo(() => resetPasswordAction(token), [token]);
  const [state, action] = useActionState(reset, initial);
  if (state.status === "dead") return <ResetLinkProblem reason={state.reason} />;
  if (state.status === "done")
    return (
      <div className="flex flex-col items-center gap-3 text-center" role="status">
        <CircleCheck size={36} aria-hidden="true" className="text-brand" />
        <h2 className="text-lg font-bold text-white">Password updated</h2>
        <p className="text-sm text-white/70">You have been signed out everywhere else. Log in with your new password to pick up where you left off.</p>
        <AppLink href="/login" className={cn(primaryButtonClass, "mt-2")}>
          Log in
        </AppLink>
      </div>
    );
  return (
    <form action={action} className="flex flex-col gap-4">
      <AuthFormMessage message={state.status === "error" ? state.message : ""} />
      <PasswordField name="password" label="New password" autoComplete="new-password" hint={passwordHint} />
      <PasswordField name="confirmPassword" label="Confirm new password" autoComplete="new-password" />
      <SubmitButton label="Reset password" pendingLabel="Resetting…" />
    </form>
  );
}

function CheckedResetForm({ token }: { token: string }) {
  const status = useQuery({ queryKey: ["auth", "reset-token", token], queryFn: () => loadResetTokenStatus(token), retry: false });
  if (!status.data) return <div role="status" aria-label="Checking the link" className="h-24" />;
  const initial: ResetPasswordState = status.data === "valid" ? { status: "idle" } : { status: "dead", reason: status.data };
  return <ResetPasswordForm token={token} initial={initial} />;
}

export function ResetPasswordScreen() {
  const [search] = useSearchParams();
  const token = search.get("token") ?? "";
  return (
    <AuthCard
      title="Choose a new password"
      subtitle={token ? "Pick something you have not used on Tarvello before." : "Open the link from your email to continue."}
      footerPrompt="Know your password?"
      footerHref="/login"
      footerLabel="Back to log in"
    >
      {token ? <CheckedResetForm key={token} token={token} /> : <p className="text-center text-sm text-white/70">That reset link is missing its token.</p>}
    </AuthCard>
  );
}
