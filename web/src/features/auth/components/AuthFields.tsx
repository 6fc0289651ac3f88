import { m, useReducedMotion } from "framer-motion";
import { Eye, EyeOff, LoaderCircle } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { useFormStatus } from "react-dom";
import { AppLink, BrandLockup, cn } from "@/design";
import { FormMessage, inputClassName } from "@/design/FormMessage";

// The pieces every sign-in screen is built from. Fields and buttons read the pending state of
// the form around them, so a running action disables the whole form.

export const exampleEmail = "you@example.com";

const ease = [0.16, 1, 0.3, 1] as const;

function useEntrance(offset: number, delay: number) {
  const reduced = useReducedMotion();
  return {
    initial: { opacity: 0, y: reduced ? 0 : offset, ...(offset === 24 && !reduced ? { scale: 0.985 } : {}) },
    animate: { opacity: 1, y: 0, scale: 1 },
    transition: { duration: reduced ? 0 : 0.55, delay: reduced ? 0 : delay, ease },
  };
}

function CardBlock({ index, children, className }: { index: number; children: ReactNode; className?: string }) {
  const entrance = useEntrance(16, 0.08 + index * 0.07);
  return (
    <m.div {...entrance} className={className}>
      {children}
    </m.div>
  );
}

export interface AuthCardProps {
  title: string;
  subtitle: string;
  children: ReactNode;
  footerPrompt: string;
  footerHref: string;
  footerLabel: string;
}

/** The card that holds every sign-in screen: logo, heading, the screen's content and a footer link. */
export function AuthCard({ title, subtitle, children, footerPrompt, footerHref, footerLabel }: AuthCardProps) {
  const entrance = useEntrance(24, 0);
  return (
    <m.section
      {...entrance}
      aria-labelledby="auth-card-title"
      className="relative overflow-hidden rounded-[24px] border border-brand/15 bg-[#0a0a0f]/60 px-6 py-8 shadow-2xl backdrop-blur-2xl sm:px-8 short:py-5"
    >
      <span aria-hidden="true" className="absolute inset-x-6 top-0 h-px bg-gradient-to-r from-transparent via-white/25 to-transparent" />
      <CardBlock index={0} className="flex flex-col items-center gap-3 text-center short:gap-1.5">
        <BrandLockup height={44} />
        <h1 id="auth-card-title" className="mt-2 text-2xl font-bold tracking-tight text-white short:mt-1 short:text-xl">
          {title}
        </h1>
        <p className="text-sm text-white/60">{subtitle}</p>
      </CardBlock>
      <CardBlock index={1} className="mt-7 flex flex-col gap-4 short:mt-4 short:gap-3">
        {children}
      </CardBlock>
      <CardBlock index={2} className="mt-7 text-center text-sm text-white/60 short:mt-4">
        {footerPrompt}{" "}
        <AppLink href={footerHref} className="focus-ring rounded font-semibold text-white underline-offset-4 hover:underline">
          {footerLabel}
        </AppLink>
      </CardBlock>
    </m.section>
  );
}

export interface TextFieldProps {
  name: string;
  label: string;
  type?: string;
  autoComplete?: string;
  placeholder?: string;
  defaultValue?: string;
  required?: boolean;
  invalid?: boolean;
  maxLength?: number;
  /** What is wrong with the entry, shown under it; the field is marked invalid while there is one. */
  error?: string;
}

/** The line under a field that says what is wrong with it. */
function FieldError({ id, message }: { id: string; message: string }) {
  return (
    <p id={id} className="text-xs font-medium text-[#ff9aa5]">
      {message}
    </p>
  );
}

/** The ids of the lines that describe a field, or undefined when there are none. */
function describedBy(...ids: (string | false | undefined)[]): string | undefined {
  const present = ids.filter((id): id is string => Boolean(id));
  return present.length > 0 ? present.join(" ") : undefined;
}

/** The e-mail field of the sign-in, registration and reset forms. */
export function EmailField(props: Pick<TextFieldProps, "defaultValue" | "invalid" | "error">) {
  return <TextField name="email" label="Email" type="email" autoComplete="email" placeholder={exampleEmail} maxLength={254} {...props} />;
}

export function TextField({ name, label, type = "text", autoComplete, placeholder, defaultValue, required = true, invalid = false, maxLength, error }: TextFieldProps) {
  const { pending } = useFormStatus();
  const id = useId();
  const marked = invalid || Boolean(error);
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-[13px] font-semibold text-white/80">
        {label}
      </label>
      <input
        id={id}
        name={name}
        type={type}
        autoComplete={autoComplete}
        placeholder={placeholder}
        defaultValue={defaultValue}
        required={required}
        maxLength={maxLength}
        disabled={pending}
        aria-invalid={marked || undefined}
        aria-describedby={describedBy(error && `${id}-error`)}
        className={inputClassName(marked)}
      />
      {error && <FieldError id={`${id}-error`} message={error} />}
    </div>
  );
}

export interface PasswordFieldProps {
  name: string;
  label: string;
  autoComplete: string;
  hint?: string;
  invalid?: boolean;
  /** What is wrong with the entry, shown under it (and under the hint). */
  error?: string;
}

export function PasswordField({ name, label, autoComplete, hint, invalid = false, error }: PasswordFieldProps) {
  const { pending } = useFormStatus();
  const [visible, setVisible] = useState(false);
  const id = useId();
  const marked = invalid || Boolean(error);
  const Icon = visible ? EyeOff : Eye;
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-[13px] font-semibold text-white/80">
        {label}
      </label>
      <div className="relative">
        <input
          id={id}
          name={name}
          type={visible ? "text" : "password"}
          autoComplete={autoComplete}
          required
          disabled={pending}
          aria-invalid={marked || undefined}
          aria-describedby={describedBy(error && `${id}-error`, hint && `${id}-hint`)}
          className={cn(inputClassName(marked), "pr-12")}
        />
        <button
          type="button"
          onClick={() => setVisible((shown) => !shown)}
          disabled={pending}
          aria-label={visible ? "Hide password" : "Show password"}
          className="focus-ring absolute top-1/2 right-2 -translate-y-1/2 rounded-full p-2 text-white/50 transition-colors hover:text-white"
        >
          <Icon size={16} aria-hidden="true" />
        </button>
      </div>
      {error && <FieldError id={`${id}-error`} message={error} />}
      {hint && (
        <p id={`${id}-hint`} className="text-xs text-white/50">
          {hint}
        </p>
      )}
    </div>
  );
}

export function PendingLabel({ label }: { label: string }) {
  return (
    <span className="inline-flex items-center justify-center gap-2">
      <LoaderCircle size={16} aria-hidden="true" className="animate-spin motion-reduce:animate-none" />
      {label}
    </span>
  );
}

export const primaryButtonClass =
  "focus-ring inline-flex h-11 w-full items-center justify-center rounded-full bg-brand px-5 text-[14px] font-bold text-black transition-[transform,background-color] hover:bg-brandBright active:scale-[0.98] disabled:opacity-70";

export function SubmitButton({ label, pendingLabel }: { label: string; pendingLabel: string }) {
  const { pending } = useFormStatus();
  return (
    <button type="submit" disabled={pending} aria-busy={pending || undefined} className={cn(primaryButtonClass, "mt-1")}>
      {pending ? <PendingLabel label={pendingLabel} /> : label}
    </button>
  );
}

export function AuthFormMessage({ message }: { message: string }) {
  return <FormMessage message={message} tone="error" />;
}
