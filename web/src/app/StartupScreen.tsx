import { useEffect, useState } from "react";

type HostLine = { kind: "waiting" } | { kind: "answer"; version: string | null } | { kind: "failed"; message: string };

function describe(line: HostLine): string {
  switch (line.kind) {
    case "waiting":
      return "Starting…";
    case "answer":
      return line.version === null ? "Running without the desktop host" : `Desktop host ${line.version}`;
    case "failed":
      return line.message;
  }
}

export function StartupScreen({ hostCall }: { hostCall: Promise<string | null> }) {
  const [line, setLine] = useState<HostLine>({ kind: "waiting" });

  useEffect(() => {
    let current = true;
    hostCall.then(
      (version) => current && setLine({ kind: "answer", version }),
      (reason: unknown) =>
        current && setLine({ kind: "failed", message: typeof reason === "string" ? reason : "The desktop host did not answer." }),
    );
    return () => {
      current = false;
    };
  }, [hostCall]);

  return (
    <main className="flex h-screen flex-col items-center justify-center gap-4 bg-base font-sans text-textBase">
      <img src="/marketing/tarvello-icon.png" alt="" width={72} height={72} />
      <h1 className="text-5xl font-bold tracking-tight">Tarvello</h1>
      <p className="text-sm text-textMuted" data-testid="host-status">
        {describe(line)}
      </p>
    </main>
  );
}
