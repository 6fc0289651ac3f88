import { useEffect, useState } from "react";
import { dateLine, greetings, partOfDay } from "../greeting";

export const greetingRefreshMs = 60_000;

/** Now, re-read every minute and whenever the window comes back into view. */
function useClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const refresh = () => setNow(new Date());
    const timer = setInterval(refresh, greetingRefreshMs);
    document.addEventListener("visibilitychange", refresh);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", refresh);
    };
  }, []);
  return now;
}

export function Greeting() {
  const now = useClock();
  return (
    <header className="flex flex-col gap-1">
      <p className="text-xs font-semibold uppercase tracking-widest text-textMuted">{dateLine(now)}</p>
      <h1 className="text-3xl font-bold tracking-tight md:text-4xl">{greetings[partOfDay(now.getHours())]}</h1>
    </header>
  );
}
