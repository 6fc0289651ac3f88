import { useEffect, useState } from "react";
import { handleProblem, normaliseHandle } from "../handles";

export const handleCheckDelayMs = 400;

export type HandleAvailabilityState =
  | { state: "idle" | "checking" | "available" | "yours" }
  | { state: "unavailable"; message: string };

/** Whether the typed username can be taken: the page's own rules first, then the service, 400 ms after typing stops. */
export function useHandleAvailability(input: string, currentHandle: string): HandleAvailabilityState {
  const [answer, setAnswer] = useState<{ for: string; value: HandleAvailabilityState } | null>(null);
  const handle = normaliseHandle(input);
  const own = handle === currentHandle.toLowerCase();
  const problem = own ? null : handleProblem(handle);
  const needsCheck = !own && problem === null;

  useEffect(() => {
    if (!needsCheck) return;
    let current = true;
    const timer = window.setTimeout(async () => {
      let value: HandleAvailabilityState = { state: "idle" };
      try {
        const { checkHandleAction } = await import("../actions");
        const check = await checkHandleAction(handle);
        if (check.status === "available" || check.status === "yours") value = { state: check.status };
        else if (check.status !== "error" && "message" in check) value = { state: "unavailable", message: check.message };
      } catch {
        value = { state: "idle" };
      }
      // A newer input (or unmounting) makes this answer stale.
      if (current) setAnswer({ for: handle, value });
    }, handleCheckDelayMs);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [handle, needsCheck]);

  if (own) return { state: "yours" };
  if (problem !== null) return { state: "unavailable", message: problem };
  return answer?.for === handle ? answer.value : { state: "checking" };
}
