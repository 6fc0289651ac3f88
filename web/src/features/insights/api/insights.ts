// The DNA evolution and the time machine: held by their screens, not the query cache.
import { apiEndpoints } from "@/api";
import type { DnaEvolutionResponse, TimeMachineGranularity, TimeMachineResponse } from "@/api/contracts";

export async function dnaEvolutionAction(): Promise<DnaEvolutionResponse> {
  const result = await apiEndpoints.fetchDnaEvolution();
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}

export async function timeMachineAction(granularity: TimeMachineGranularity, date: string, today: string): Promise<TimeMachineResponse> {
  const result = await apiEndpoints.fetchTimeMachine(granularity, date, today);
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}
