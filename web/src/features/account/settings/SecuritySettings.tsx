import { AlertTriangle, Check, Eye, EyeOff, KeyRound, Loader2, Monitor, Smartphone, Users } from "lucide-react";
import { useEffect, useId, useState, type FormEvent, type ReactNode } from "react";
import type { LoginSession } from "@/api/contracts";
import { cn, Modal } from "@/design";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { SpotlightCard } from "@/design/SpotlightCard";
import { notifyAuthChanged } from "@/features/auth";
import { useChangePassword } from "../api/changePassword";
import { deleteAccountAction, deletionSummary, describeUserAgent, lastSeenText, signOutEverywhereAction } from "./securityActions";
import { SectionHeading } from "./SettingsSection";

type Dialog = "password" | "sessions" | "delete" | null;

const buttonClass =
  "inline-flex items-center justify-center gap-2 rounded-full px-5 py-2.5 text-sm font-semibold outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:cursor-not-allowed disabled:opacity-50";

function Spinner() {
  return <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />;
}

function Field({ label, name, minLength, type = "password" }: { label: string; name: string; minLength?: number; type?: string }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-sm font-semibold">
        {label}
      </label>
      <input id={id} name={name} type={type} required minLength={minLength} autoComplete={name === "currentPassword" ? "current-password" : "new-password"} className={inputClassName()} />
    </div>
  );
}

function ChangePasswordForm({ onDone }: { onDone: () => void }) {
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const changePassword = useChangePassword();
  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (working) return;
    setWorking(true);
    const outcome = await changePassword.mutateAsync(new FormData(event.currentTarget));
    setWorking(false);
    if ("error" in outcome) {
      setError(outcome.error);
      return;
    }
    onDone();
    window.alert("Password changed successfully!");
  }
  return (
    <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
      <FormMessage message={error} />
      <Field label="Current Password" name="currentPassword" />
      <Field label="New Password" name="newPassword" minLength={8} />
      <Field label="Confirm New Password" name="confirmPassword" minLength={8} />
      <button type="submit" disabled={working} className={cn(buttonClass, "bg-textBase text-black")}>
        {working && <Spinner />}
        Update Password
      </button>
    </form>
  );
}

function DeviceRow({ login, current }: { login: LoginSession; current: boolean }) {
  const { os, browser, isPhone } = describeUserAgent(login.userAgent);
  const Icon = isPhone ? Smartphone : Monitor;
  const address = login.ipAddress ?? "Unknown IP";
  return (
    <li className="flex items-center gap-3 rounded-[12px] bg-white/4 px-3 py-2.5">
      <Icon aria-hidden="true" className="h-5 w-5 shrink-0 text-textMuted" />
      <div className="min-w-0 text-sm">
        <p>
          <span className="font-bold">{os}</span> <span aria-hidden="true">·</span> {browser}
        </p>
        <p className="text-xs text-textMuted">{current ? address : `${address} · ${lastSeenText(login.lastSeenAtMs)}`}</p>
      </div>
    </li>
  );
}

function SessionsPanel({ sessions, onSignedOut }: { sessions: readonly LoginSession[]; onSignedOut: () => void }) {
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const [first, ...others] = sessions;
  async function signOutEverywhere() {
    setWorking(true);
    const outcome = await signOutEverywhereAction();
    setWorking(false);
    if ("error" in outcome) {
      setError(outcome.error);
      return;
    }
    onSignedOut();
    notifyAuthChanged();
  }
  return (
    <div className="flex flex-col gap-4 text-sm">
      <p className="text-textMuted">
        Recent sign-ins to your account. If you see anything you don't recognise, sign out everywhere — this ends every session, including this one.
      </p>
      {first === undefined ? (
        <p className="text-textMuted">No active sessions found.</p>
      ) : (
        <>
          <section aria-label="Current Device" className="flex flex-col gap-2">
            <h3 className="text-xs font-semibold tracking-wide text-textMuted uppercase">Current Device</h3>
            <ul>
              <DeviceRow login={first} current />
            </ul>
          </section>
          {others.length > 0 && (
            <section aria-label="Other Devices" className="flex flex-col gap-2">
              <h3 className="text-xs font-semibold tracking-wide text-textMuted uppercase">Other Devices</h3>
              <ul className="flex max-h-60 flex-col gap-2 overflow-y-auto">
                {others.map((login) => (
                  <DeviceRow key={login.id} login={login} current={false} />
                ))}
              </ul>
            </section>
          )}
        </>
      )}
      <div className="border-t border-white/8 pt-4">
        <h3 className="font-semibold">Sign out everywhere</h3>
        <p className="mt-1 text-textMuted">This ends every active session on every device, including this one. You'll need to log back in.</p>
        <FormMessage message={error} className="mt-3" />
        <button type="button" disabled={working} onClick={() => void signOutEverywhere()} className={cn(buttonClass, "mt-3 bg-negative/15 text-negative ring-1 ring-negative/30")}>
          {working && <Spinner />}
          Sign Out Everywhere
        </button>
      </div>
    </div>
  );
}

export function DeleteAccountForm({ hasPassword, onCancel }: { hasPassword: boolean; onCancel: () => void }) {
  const [confirmText, setConfirmText] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const passwordId = useId();
  const confirmId = useId();
  const confirmed = confirmText === "DELETE";
  const ready = confirmed && (!hasPassword || password !== "");
  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!ready || working) return;
    setWorking(true);
    const outcome = await deleteAccountAction(new FormData(event.currentTarget));
    setWorking(false);
    if ("error" in outcome) setError(outcome.error);
    else notifyAuthChanged();
  }
  return (
    <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4 text-sm">
      <div className="flex items-center gap-3">
        <span className="flex h-10 w-10 items-center justify-center rounded-full bg-negative/15 text-negative">
          <AlertTriangle aria-hidden="true" className="h-5 w-5" />
        </span>
        <div>
          <h2 className="text-lg font-bold">Delete your account?</h2>
          <p className="text-textMuted">This is permanent. It can't be undone.</p>
        </div>
      </div>
      <ul className="list-disc pl-5 text-textMuted">
        {deletionSummary.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      {hasPassword && (
        <div className="flex flex-col gap-1.5">
          <label htmlFor={passwordId} className="font-semibold">
            Current password
          </label>
          <div className="relative">
            <input
              id={passwordId}
              name="currentPassword"
              type={showPassword ? "text" : "password"}
              required
              autoComplete="current-password"
              data-autofocus
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              className={cn(inputClassName(), "pr-12")}
            />
            <button
              type="button"
              aria-label={showPassword ? "Hide password" : "Show password"}
              onClick={() => setShowPassword((shown) => !shown)}
              className="absolute top-1/2 right-2 -translate-y-1/2 rounded-full p-2 text-textMuted outline-none hover:text-textBase focus-visible:ring-2 focus-visible:ring-brandBright"
            >
              {showPassword ? <EyeOff aria-hidden="true" className="h-4 w-4" /> : <Eye aria-hidden="true" className="h-4 w-4" />}
            </button>
          </div>
        </div>
      )}
      <div className="flex flex-col gap-1.5">
        <label htmlFor={confirmId} className="font-semibold">
          Type <strong className="font-mono text-negative">DELETE</strong> to confirm
        </label>
        <div className="relative">
          <input
            id={confirmId}
            name="confirmText"
            placeholder="DELETE"
            autoComplete="off"
            autoCapitalize="characters"
            spellCheck={false}
            data-autofocus={hasPassword ? undefined : true}
            value={confirmText}
            onChange={(event) => setConfirmText(event.target.value)}
            className={cn(inputClassName(), "pr-10 font-mono tracking-[0.3em]")}
          />
          {confirmed && <Check aria-label="Confirmed" className="absolute top-1/2 right-3 h-4 w-4 -translate-y-1/2 text-brandBright" />}
        </div>
      </div>
      <FormMessage message={error} />
      <div className="flex justify-end gap-2">
        <button type="button" onClick={onCancel} className={cn(buttonClass, "ring-1 ring-white/15")}>
          Keep my account
        </button>
        <button type="submit" disabled={!ready || working} className={cn(buttonClass, "bg-negative text-white")}>
          {working && <Spinner />}
          Delete forever
        </button>
      </div>
    </form>
  );
}

function Tile({ icon: Icon, title, line, onOpen }: { icon: typeof KeyRound; title: string; line: string; onOpen: () => void }) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex items-center gap-3 rounded-[14px] bg-white/4 p-4 text-left ring-1 ring-white/8 outline-none hover:bg-white/6 focus-visible:ring-2 focus-visible:ring-brandBright"
    >
      <Icon aria-hidden="true" className="h-5 w-5 shrink-0 text-textMuted" />
      <span>
        <span className="block font-semibold">{title}</span>
        <span className="block text-xs text-textMuted">{line}</span>
      </span>
    </button>
  );
}

export function SecuritySettings({ sessions, hasPassword }: { sessions: readonly LoginSession[]; hasPassword: boolean }) {
  const [dialog, setDialog] = useState<Dialog>(null);
  const [logins, setLogins] = useState(sessions);
  // Each opening starts the dialog afresh, so closing it clears its error.
  const [opening, setOpening] = useState(0);
  useEffect(() => setLogins(sessions), [sessions]);
  const open = (next: Dialog) => {
    setOpening((count) => count + 1);
    setDialog(next);
  };
  const close = () => setDialog(null);
  const body: Record<Exclude<Dialog, null>, ReactNode> = {
    password: <ChangePasswordForm key={opening} onDone={close} />,
    sessions: <SessionsPanel key={opening} sessions={logins} onSignedOut={() => setLogins([])} />,
    delete: <DeleteAccountForm key={opening} hasPassword={hasPassword} onCancel={close} />,
  };
  return (
    <div className="flex flex-col gap-6">
      <SpotlightCard className="p-6">
        <SectionHeading title="Security & Privacy" />
        <div className="grid gap-3 sm:grid-cols-2">
          <Tile icon={KeyRound} title="Change Password" line="Update your account password" onOpen={() => open("password")} />
          <Tile icon={Users} title="Active Sessions" line="Manage devices logged in" onOpen={() => open("sessions")} />
        </div>
      </SpotlightCard>
      <SpotlightCard className="p-6 ring-1 ring-negative/20">
        <SectionHeading title="Danger Zone" line="Once you delete your account, there is no going back. Please be certain." />
        <button type="button" onClick={() => open("delete")} className={cn(buttonClass, "bg-negative/15 text-negative ring-1 ring-negative/30")}>
          Delete Account
        </button>
      </SpotlightCard>
      <Modal isOpen={dialog === "password"} onClose={close} title="Change Password">
        {dialog === "password" && body.password}
      </Modal>
      <Modal isOpen={dialog === "sessions"} onClose={close} title="Logged-in Devices">
        {dialog === "sessions" && body.sessions}
      </Modal>
      <Modal isOpen={dialog === "delete"} onClose={close} label="Delete your account?" transition={{ duration: 0.4, ease: [0.32, 0.72, 0, 1] }}>
        {dialog === "delete" && body.delete}
      </Modal>
    </div>
  );
}
