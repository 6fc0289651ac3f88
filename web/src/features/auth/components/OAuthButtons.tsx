import { useEffect, useState, type ReactNode } from "react";
import { useFormStatus } from "react-dom";
import { cn } from "@/design";
import { oauthLoginAction, type OAuthProvider } from "../actions";
import { useOAuthProviderList } from "../api/oauthProviders";
import { PendingLabel } from "./AuthFields";

const oauthProviderLabelPrefix = "Continue with ";

export const oauthProviderLabels: Readonly<Record<OAuthProvider, string>> = {
  google: "Continue with Google",
  github: "Continue with GitHub",
  discord: "Continue with Discord",
};

function ProviderMark({ provider }: { provider: OAuthProvider }) {
  if (provider === "google")
    return (
      <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
        <path fill="#EA4335" d="M12 10.2v3.9h5.4c-.2 1.3-1.6 3.8-5.4 3.8-3.2 0-5.9-2.7-5.9-6s2.6-6 5.9-6c1.9 0 3.1.8 3.8 1.5l2.6-2.5C16.8 3.3 14.6 2.3 12 2.3 6.6 2.3 2.3 6.6 2.3 12s4.3 9.7 9.7 9.7c5.6 0 9.3-3.9 9.3-9.5 0-.6-.1-1.1-.2-1.6H12z" />
      </svg>
    );
  if (provider === "github")
    return (
      <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" fill="currentColor">
        <path d="M12 2C6.5 2 2 6.6 2 12.2c0 4.5 2.9 8.3 6.8 9.6.5.1.7-.2.7-.5v-1.7c-2.8.6-3.4-1.4-3.4-1.4-.5-1.2-1.1-1.5-1.1-1.5-.9-.6.1-.6.1-.6 1 .1 1.5 1 1.5 1 .9 1.6 2.4 1.1 2.9.9.1-.7.4-1.1.6-1.4-2.2-.3-4.6-1.1-4.6-5 0-1.1.4-2 1-2.7-.1-.3-.4-1.3.1-2.7 0 0 .8-.3 2.7 1a9.3 9.3 0 0 1 5 0c1.9-1.3 2.7-1 2.7-1 .5 1.4.2 2.4.1 2.7.6.7 1 1.6 1 2.7 0 3.9-2.3 4.7-4.6 5 .4.3.7.9.7 1.9v2.8c0 .3.2.6.7.5A10.1 10.1 0 0 0 22 12.2C22 6.6 17.5 2 12 2z" />
      </svg>
    );
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" fill="#5865F2">
      <path d="M19.3 5.3A16.5 16.5 0 0 0 15.2 4l-.5 1a15.3 15.3 0 0 0-5.4 0L8.8 4a16.5 16.5 0 0 0-4.1 1.3C2.1 9.2 1.4 13 1.7 16.7a16.6 16.6 0 0 0 5 2.5l1.1-1.7c-.6-.2-1.2-.5-1.7-.8l.4-.3a11.8 11.8 0 0 0 11 0l.4.3c-.5.3-1.1.6-1.7.8l1.1 1.7a16.6 16.6 0 0 0 5-2.5c.4-4.3-.7-8-3-11.4zM8.7 14.5c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2zm6.6 0c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2z" />
    </svg>
  );
}

function OAuthButton({ provider }: { provider: OAuthProvider }) {
  const { pending } = useFormStatus();
  return (
    <button
      type="submit"
      name="provider"
      value={provider}
      disabled={pending}
      aria-busy={pending || undefined}
      aria-label={pending ? undefined : oauthProviderLabels[provider]}
      className={cn(
        "focus-ring inline-flex h-11 w-full items-center justify-center gap-3 rounded-full bg-white/6 px-5 short:gap-2 short:px-3 text-[14px] font-semibold text-white ring-1 ring-white/12 ring-inset",
        "transition-colors hover:bg-white/10 disabled:opacity-70",
      )}
    >
      {pending ? (
        <PendingLabel label="Redirecting…" />
      ) : (
        <>
          <ProviderMark provider={provider} />
          <span aria-hidden="true" className="truncate">
            <span className="short:hidden">{oauthProviderLabelPrefix}</span>
            {oauthProviderLabels[provider].slice(oauthProviderLabelPrefix.length)}
          </span>
        </>
      )}
    </button>
  );
}

/**
 * One form per enabled provider, each carrying the screen's `next`. In a short window they
 * stand in one row and show the provider's name alone ("Continue with" stays in the name).
 */
export function OAuthButtons({ next, providers }: { next: string; providers: readonly OAuthProvider[] }) {
  return (
    <div className="flex flex-col gap-2.5 short:flex-row short:gap-2">
      {providers.map((provider) => (
        <form key={provider} action={oauthLoginAction} className="short:min-w-0 short:flex-1">
          <input type="hidden" name="next" value={next} />
          <OAuthButton provider={provider} />
        </form>
      ))}
    </div>
  );
}

export function OrDivider() {
  return (
    <div className="flex items-center gap-3 text-xs font-semibold tracking-wide text-white/60 uppercase">
      <span aria-hidden="true" className="h-px flex-1 bg-white/10" />
      or
      <span aria-hidden="true" className="h-px flex-1 bg-white/10" />
    </div>
  );
}

/** How long the e-mail form waits, hidden, for the service to name its providers. */
export const providersWaitMs = 1500;

/**
 * The provider forms and, when there is at least one, the divider before the e-mail form
 * (`children`). The e-mail form stays hidden and out of reach while the providers are asked
 * for, at most `providersWaitMs`: the buttons arriving above it would move its fields away
 * from under the user's pointer, and a click or typing meant for the e-mail field would land
 * elsewhere.
 */
export function ProviderSignIn({ next, children }: { next: string; children: ReactNode }) {
  const { providers, pending } = useOAuthProviderList();
  const [waitedLong, setWaitedLong] = useState(false);
  useEffect(() => {
    if (!pending) return;
    const timer = setTimeout(() => setWaitedLong(true), providersWaitMs);
    return () => clearTimeout(timer);
  }, [pending]);
  const holding = pending && !waitedLong;
  return (
    <>
      {providers.length > 0 && (
        <>
          <OAuthButtons next={next} providers={providers} />
          <OrDivider />
        </>
      )}
      <div inert={holding} aria-busy={holding || undefined} data-testid="email-sign-in" className={holding ? "invisible" : undefined}>
        {children}
      </div>
    </>
  );
}
