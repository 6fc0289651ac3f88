import { useEffect, useRef, useState } from "react";
import type { ImportJob } from "@/api/contracts";
import { fetchImportJobAction, importPollFailureLimit, importPollMs, isFinalImport, type ImportReason } from "./importActions";

/**
 * Follows an import job until it ends: asks for it every 2 s while it is not final, gives up
 * silently after five failures in a row, and reports each finished job once.
 */
export function useImportJobPoller(job: ImportJob | null, onFinish: (job: ImportJob) => void) {
  const [followed, setFollowed] = useState(job);
  const [failures, setFailures] = useState(0);
  const [error, setError] = useState<ImportReason | null>(null);
  const [given, setGiven] = useState(job);
  const reported = useRef(new Set<string>());
  const finish = useRef(onFinish);
  useEffect(() => {
    finish.current = onFinish;
  }, [onFinish]);

  // A new job to follow (or none) starts afresh.
  if (given !== job) {
    setGiven(job);
    setFollowed(job);
    setFailures(0);
    setError(null);
  }

  const polling = followed !== null && !isFinalImport(followed) && failures < importPollFailureLimit;

  useEffect(() => {
    if (!polling || followed === null) return;
    let cancelled = false;
    const timer = window.setTimeout(() => {
      void fetchImportJobAction(followed.id).then((answer) => {
        if (cancelled) return;
        if (answer.ok) {
          setFollowed(answer.job);
          setFailures(0);
          setError(null);
        } else {
          setFailures((count) => count + 1);
          setError(answer.reason);
        }
      });
    }, importPollMs);
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
  }, [polling, followed, failures]);

  useEffect(() => {
    if (followed === null || !isFinalImport(followed) || reported.current.has(followed.id)) return;
    reported.current.add(followed.id);
    finish.current(followed);
  }, [followed]);

  return { job: followed, isPolling: followed !== null && !isFinalImport(followed), error };
}
