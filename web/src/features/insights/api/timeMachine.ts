// The time machine's view of one day, week, month or year: held by its screen.
import { apiEndpoints } from "@/api";
import type { TimeMachineGranularity, TimeMachineResponse } from "@/api/contracts";

export async function loadTimeMachine(granularity: TimeMachineGranularity, date: string, today: string): Promise<TimeMachineResponse> {
  const result = await apiEndpoints.fetchTimeMachine(granularity, date, today);
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}
