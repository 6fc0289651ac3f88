import { useState, type FormEvent } from "react";
import { useSearchParams } from "react-router";
import { safeNextPath } from "@/config/routes";
import { authLogin } from "../commands";
import { notifyAuthChanged } from "../events";
import { rememberNextPath } from "../nextPath";

/** A plain e-mail and password form until the designed sign-in screen replaces it. */
export function LoginScreen() {
  const [searchParams] = useSearchParams();
  const [message, setMessage] = useState("");
  const [pending, setPending] = useState(false);

  const signIn = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const form = new FormData(event.currentTarget);
    setPending(true);
    setMessage("");
    rememberNextPath(safeNextPath(searchParams.get("next") || undefined));
    try {
      await authLogin(String(form.get("email") ?? ""), String(form.get("password") ?? ""));
      notifyAuthChanged();
    } catch (error) {
      setMessage(error instanceof Error ? error.message : "Something went wrong. Try again.");
    } finally {
      setPending(false);
    }
  };

  return (
    <section aria-label="LoginScreen" className="flex flex-col gap-4">
      <h1 className="text-2xl font-bold">LoginScreen</h1>
      {message && <p role="alert">{message}</p>}
      <form onSubmit={signIn} className="flex flex-col gap-3">
        <label className="flex flex-col gap-1 text-sm">
          Email
          <input name="email" type="email" autoComplete="email" required disabled={pending} className="rounded bg-white/10 px-3 py-2" />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Password
          <input name="password" type="password" autoComplete="current-password" required disabled={pending} className="rounded bg-white/10 px-3 py-2" />
        </label>
        <button type="submit" disabled={pending} className="rounded-full bg-brand px-5 py-2 font-semibold text-black">
          Log in
        </button>
      </form>
    </section>
  );
}
