import { useUIStore } from "@/features/notify";
import { safeNextPath } from "@/config/routes";
import { authLogin, authOAuthStart, authRegister, type AuthStatus } from "./commands";
import { notifyAuthChanged } from "./events";
import { idleFormStatus } from "./formStatus";
import { rememberNextPath } from "./nextPath";

// The form actions of the sign-in and registration screens. Each takes the form's previous
// state and its data and answers the next state; a failure gives back the e-mail address
// (and the display name) so the user need not type them again, never the password.

export interface AuthFormValues {
  email?: string;
  displayName?: string;
}

/** What is wrong with each field of a refused form, by the field's name; only wrong fields appear. */
export type AuthFieldErrors = Partial<Record<"displayName" | "email" | "password", string>>;

export type AuthFormState =
  | typeof idleFormStatus
  | { status: "error"; message: string; field: "form"; values: AuthFormValues; fieldErrors?: AuthFieldErrors };

export const oauthProviders = ["google", "github", "discord"] as const;
export type OAuthProvider = (typeof oauthProviders)[number];

export function isOAuthProvider(value: unknown): value is OAuthProvider {
  return typeof value === "string" && (oauthProviders as readonly string[]).includes(value);
}

/** A submitted entry as text: "" for a missing entry or a file. */
export function formText(form: FormData, name: string): string {
  const value = form.get(name);
  return typeof value === "string" ? value : "";
}

function formError(message: string, values: AuthFormValues, fieldErrors?: AuthFieldErrors): AuthFormState {
  return fieldErrors ? { status: "error", message, field: "form", values, fieldErrors } : { status: "error", message, field: "form", values };
}

/** The registration fields left empty, each with the sentence shown under it. */
function missingRegistrationFields(displayName: string, email: string, password: string): AuthFieldErrors | null {
  const missing: AuthFieldErrors = {};
  if (!displayName) missing.displayName = "Enter the name we should call you.";
  if (!email) missing.email = "Enter your email address.";
  if (!password) missing.password = "Choose a password.";
  return Object.keys(missing).length > 0 ? missing : null;
}

function rejectionMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

function rememberFormNext(form: FormData): void {
  rememberNextPath(formText(form, "next") || "/home");
}

// A browser sign-in waits for its callback while the listener may give up on it and sign in by
// e-mail. Once that stores a session the host ends the waiting one with the session now held:
// an answer that looks like a sign-in of its own, but the page has followed that sign-in
// already, and following it again would clear every cache and leave `next` for the home screen.
// Each waiting browser sign-in gathers the e-mail sign-ins and registrations sent meanwhile,
// each settling to the id of the account it signed in ("" when the host knows no user yet) or
// null when it failed.
const browserSignInsWaiting = new Set<Promise<string | null>[]>();

function noteOtherSignIn(signIn: Promise<AuthStatus>): void {
  if (browserSignInsWaiting.size === 0) return;
  const account = signIn.then(
    (status) => status.user?.id ?? "",
    () => null,
  );
  for (const others of browserSignInsWaiting) others.push(account);
}

/**
 * Whether a browser sign-in's answer is the session another sign-in stored while it waited. A
 * callback that reached the host first still brings its own account in, and when that is
 * another account the page must follow it.
 */
async function endedForAnotherSignIn(answer: AuthStatus, others: readonly Promise<string | null>[]): Promise<boolean> {
  const accounts = await Promise.all(others);
  const answered = answer.user?.id ?? "";
  return accounts.some((account) => account !== null && (account === "" || answered === "" || account === answered));
}

export async function loginAction(_previous: AuthFormState, form: FormData): Promise<AuthFormState> {
  const email = formText(form, "email").trim();
  const password = formText(form, "password");
  if (!email || !password) return formError("Enter a valid email and password.", { email });
  rememberFormNext(form);
  const signIn = authLogin(email, password);
  noteOtherSignIn(signIn);
  try {
    await signIn;
  } catch (error) {
    return formError(rejectionMessage(error, "We could not sign you in. Try again."), { email });
  }
  notifyAuthChanged();
  return idleFormStatus;
}

export async function registerAction(_previous: AuthFormState, form: FormData): Promise<AuthFormState> {
  const email = formText(form, "email").trim();
  const password = formText(form, "password");
  const displayName = formText(form, "displayName").trim();
  const missing = missingRegistrationFields(displayName, email, password);
  if (missing) return formError("Check the details you entered.", { email, displayName }, missing);
  rememberFormNext(form);
  const registration = authRegister(email, password, displayName);
  noteOtherSignIn(registration);
  try {
    await registration;
  } catch (error) {
    return formError(rejectionMessage(error, "We could not create your account. Try again."), { email, displayName });
  }
  notifyAuthChanged();
  return idleFormStatus;
}

/**
 * Browser sign-in with the pressed provider; waits while the host waits for the browser. Ended
 * by an e-mail sign-in meanwhile, it leaves the page to that sign-in.
 */
export async function oauthLoginAction(form: FormData): Promise<void> {
  const provider = form.get("provider");
  if (!isOAuthProvider(provider)) return;
  rememberFormNext(form);
  const others: Promise<string | null>[] = [];
  browserSignInsWaiting.add(others);
  let answer: AuthStatus;
  try {
    answer = await authOAuthStart(provider);
  } catch (error) {
    useUIStore.getState().showError(rejectionMessage(error, "Sign in failed. Try again."));
    return;
  } finally {
    browserSignInsWaiting.delete(others);
  }
  if (await endedForAnotherSignIn(answer, others)) return;
  notifyAuthChanged();
}

/** The `next` of a sign-in screen's address, made safe: "/home" when it could leave the app. */
export function screenNextPath(search: URLSearchParams): string {
  return safeNextPath(search.get("next") ?? undefined);
}

/** The link to the other sign-in screen, carrying `next` unless it is the home path. */
export function withNext(path: string, next: string): string {
  return next === "/home" ? path : `${path}?next=${encodeURIComponent(next)}`;
}
