import { useEffect, useState } from "react";
import type { StartupAnswer } from "./startup";

function describe(answer: StartupAnswer | null): string {
  if (answer === null) return "Starting…";
  switch (answer.kind) {
    case "version":
      return `Desktop host ${answer.version}`;
    case "no-host":
      return "Running without the desktop host";
    case "failed":
      return answer.message;
  }
}

export function StartupScreen({ hostCall }: { hostCall: Promise<StartupAnswer> }) {
  const [answer, setAnswer] = useState<StartupAnswer | null>(null);

  useEffect(() => {
    let current = true;
    void hostCall.then((settled) => current && setAnswer(settled));
    return () => {
      current = false;
    };
  }, [hostCall]);

  return (
    <main className="flex h-screen flex-col items-center justify-center gap-4 bg-base font-sans text-textBase">
      <img src="/marketing/tarvello-icon.png" alt="" width={72} height={72} />
      <h1 className="text-5xl font-bold tracking-tight">Tarvello</h1>
      <p className="text-sm text-textMuted" data-testid="host-status">
        {describe(answer)}
      </p>
    </main>
  );
}
