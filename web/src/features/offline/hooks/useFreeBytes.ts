import { useEffect, useState } from "react";
import { offlineFilesAdapter } from "../files/filesAdapter";

/** Free bytes on the offline folder's volume, asked again whenever `askAgain` changes; null when unknown. */
export function useFreeBytes(askAgain: unknown): number | null {
  const [free, setFree] = useState<number | null>(null);
  useEffect(() => {
    let live = true;
    void offlineFilesAdapter.freeBytes().then((bytes) => {
      if (live) setFree(bytes);
    });
    return () => {
      live = false;
    };
  }, [askAgain]);
  return free;
}
