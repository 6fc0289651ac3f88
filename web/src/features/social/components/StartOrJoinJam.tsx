import { Radio } from "lucide-react";
import { useId, useState, useTransition, type FormEvent } from "react";
import { useUIStore } from "@/features/notify";
import { jamBindingFromSeed, usePlayerStore } from "@/features/player";
import { useJoinJam, useStartJam } from "../api/jamMembership";
import { isJoinCode, jamJoinMessage, normalizeJoinCode } from "../jam/jamActions";

export const joinCodeHint = "Enter the 6–12 character code from the Jam host.";

const cardClass = "flex flex-col gap-4 rounded-3xl border border-white/8 bg-white/4 p-6";
const primaryButton =
  "inline-flex w-fit items-center gap-2 rounded-full bg-brand px-5 py-2 font-bold text-black disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand";

/** Start a jam, or join one with a code. */
export function StartOrJoinJam() {
  const [pending, startTransition] = useTransition();
  const [code, setCode] = useState("");
  const [codeError, setCodeError] = useState<string | null>(null);
  const startJam = useStartJam();
  const joinJam = useJoinJam();
  const ids = useId();

  const start = () => {
    setCodeError(null);
    startTransition(async () => {
      const result = await startJam.mutateAsync({});
      if (!result.ok) {
        useUIStore.getState().showError(jamJoinMessage(result.reason, true));
        return;
      }
      usePlayerStore.getState().bindJam(jamBindingFromSeed(result.seed));
      useUIStore.getState().showToast("Jam started");
    });
  };

  const join = (event: FormEvent) => {
    event.preventDefault();
    if (!isJoinCode(code)) {
      setCodeError(joinCodeHint);
      return;
    }
    setCodeError(null);
    startTransition(async () => {
      const result = await joinJam.mutateAsync({ joinCode: code, playbackMode: "local" });
      if (!result.ok) {
        useUIStore.getState().showError(jamJoinMessage(result.reason, false));
        return;
      }
      usePlayerStore.getState().bindJam(jamBindingFromSeed(result.seed));
    });
  };

  return (
    <div className="grid gap-6 md:grid-cols-2">
      <section className={cardClass} aria-labelledby={`${ids}-start`}>
        <h2 id={`${ids}-start`} className="text-feature font-bold text-textBright">
          Start a Jam
        </h2>
        <p className="text-caption text-textMuted">Open a room, share the link, and everyone hears the same track at the same moment.</p>
        <button type="button" onClick={start} disabled={pending} className={primaryButton}>
          <Radio className="h-4 w-4" aria-hidden="true" />
          {pending ? "Working…" : "Start a Jam"}
        </button>
      </section>
      <section className={cardClass} aria-labelledby={`${ids}-join`}>
        <h2 id={`${ids}-join`} className="text-feature font-bold text-textBright">
          Join with a code
        </h2>
        <p className="text-caption text-textMuted">Already invited? Enter the 6-12 character code the host shared with you.</p>
        <form onSubmit={join} className="flex flex-col gap-2" noValidate>
          <div className="flex gap-2">
            <label htmlFor={`${ids}-code`} className="sr-only">
              Jam code
            </label>
            <input
              id={`${ids}-code`}
              name="joinCode"
              value={code}
              onChange={(event) => setCode(normalizeJoinCode(event.target.value))}
              placeholder="ABC12345"
              autoComplete="off"
              spellCheck={false}
              autoCapitalize="characters"
              maxLength={12}
              aria-invalid={codeError ? true : undefined}
              aria-describedby={codeError ? `${ids}-error` : undefined}
              className="min-w-0 flex-1 rounded-full border border-white/10 bg-black/20 px-4 py-2 font-mono tracking-widest text-textBright placeholder:text-textDim focus-visible:outline-2 focus-visible:outline-brand"
            />
            <button type="submit" disabled={pending || code.length < 6} className={primaryButton}>
              Join
            </button>
          </div>
          {codeError && (
            <p id={`${ids}-error`} className="text-caption text-negative">
              {codeError}
            </p>
          )}
        </form>
      </section>
    </div>
  );
}
