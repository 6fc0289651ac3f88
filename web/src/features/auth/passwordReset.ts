import { desktopApiFetch } from "@/api";

// The password-reset requests go straight to the service, without a bearer token; only the
// reset screens load this module.

export const passwordMinLength = 12;
export const passwordHint = `At least ${passwordMinLength} characters, with an uppercase letter, a lowercase letter, and a number.`;
export const connectionLostMessage = "Connection lost. Check your network and try again.";

export type ForgotPasswordState =
  | { status: "idle" }
  | { status: "sent"; email: string }
  | { status: "error"; message: string; email: string };

export type ResetLinkReason = "expired" | "used" | "invalid";

export type ResetPasswordState =
  | { status: "idle" }
  | { status: "done" }
  | { status: "dead"; reason: ResetLinkReason }
  | { status: "error"; message: string };

/** The service's failure reasons that mean the link can no longer be used. */
export const resetFailureReasons: Readonly<Record<string, ResetLinkReason>> = {
  invalid_token: "invalid",
  expired_token: "expired",
  used_token: "used",
};

export const resetLinkProblems: Readonly<Record<ResetLinkReason, { title: string; body: string }>> = {
  expired: {
    title: "This link has expired",
    body: "Reset links stay valid for 24 hours. Request a fresh one and we will email it straight away.",
  },
  used: {
    title: "This link has already been used",
    body: "Each reset link works exactly once. Request a new one to choose a different password.",
  },
  invalid: {
    title: "This link is not valid",
    body: "It may have been copied incompletely. Request a new link and open it directly from the email.",
  },
};

interface ServiceErrorBody {
  message?: string;
  reason?: string;
}

/** The `error` of a failed answer: its message and the reason inside its details. */
async function serviceError(response: Response): Promise<ServiceErrorBody> {
  try {
    const body: unknown = await response.json();
    const error = (body as { error?: { message?: unknown; details?: { reason?: unknown } } } | null)?.error;
    return {
      message: typeof error?.message === "string" && error.message ? error.message : undefined,
      reason: typeof error?.details?.reason === "string" ? error.details.reason : undefined,
    };
  } catch {
    return {};
  }
}

function postJson(path: string, body: unknown): Promise<Response> {
  return desktopApiFetch(path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
}

const textOf = (form: FormData, name: string) => {
  const value = form.get(name);
  return typeof value === "string" ? value : "";
};

export async function requestPasswordResetAction(_previous: ForgotPasswordState, form: FormData): Promise<ForgotPasswordState> {
  const email = textOf(form, "email").trim();
  let response: Response;
  try {
    response = await postJson("/api/v1/auth/password/forgot", { email });
  } catch {
    return { status: "error", message: connectionLostMessage, email };
  }
  if (response.ok) return { status: "sent", email };
  const { message } = await serviceError(response);
  return { status: "error", message: message ?? "We could not send the reset email. Try again shortly.", email };
}

export function resetPasswordAction(token: string) {
  return async (_previous: ResetPasswordState, form: FormData): Promise<ResetPasswordState> => {
    const password = textOf(form, "password");
    if (password !== textOf(form, "confirmPassword")) return { status: "error", message: "Those passwords do not match." };
    let response: Response;
    try {
      response = await postJson("/api/v1/auth/password/reset", { token, password });
    } catch {
      return { status: "error", message: connectionLostMessage };
    }
    if (response.ok) return { status: "done" };
    const { message, reason } = await serviceError(response);
    const dead = reason !== undefined && Object.hasOwn(resetFailureReasons, reason) ? resetFailureReasons[reason] : undefined;
    if (dead) return { status: "dead", reason: dead };
    return { status: "error", message: message ?? "We could not reset your password. Try again shortly." };
  };
}
