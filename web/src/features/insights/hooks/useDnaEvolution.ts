import { useEffect, useState } from "react";
import type { DnaEvolutionResponse } from "@/api/contracts";
import { loadDnaEvolution } from "../api/dnaEvolution";

export const dnaPendingRefetchMs = 1500;
export const timelineStepMs = 900;

export type DnaState = { status: "loading" } | { status: "failed" } | { status: "ready"; data: DnaEvolutionResponse };

/** The evolution, fetched again 1500 ms after each answer while months are still being prepared. */
export function useDnaEvolution(): DnaState {
  const [state, setState] = useState<DnaState>({ status: "loading" });
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const load = () =>
      loadDnaEvolution().then(
        (data) => {
          if (!live) return;
          setState({ status: "ready", data });
          if (data.pendingMonths > 0) timer = setTimeout(load, dnaPendingRefetchMs);
        },
        () => live && setState((s) => (s.status === "ready" ? s : { status: "failed" })),
      );
    void load();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);
  return state;
}

/**
 * The timeline's playback over `count` months: play from the last month restarts at the first;
 * the selection advances every 900 ms and stops by itself on the last month.
 */
export function useTimeline(count: number, selected: number, select: (index: number) => void) {
  const [playing, setPlaying] = useState(false);
  useEffect(() => {
    if (!playing) return;
    if (selected >= count - 1) {
      setPlaying(false);
      return;
    }
    const timer = setTimeout(() => select(selected + 1), timelineStepMs);
    return () => clearTimeout(timer);
  }, [playing, selected, count, select]);
  const toggle = () => {
    if (playing) return setPlaying(false);
    if (count < 2) return;
    if (selected >= count - 1) select(0);
    setPlaying(true);
  };
  return { playing, toggle, stop: () => setPlaying(false) };
}
