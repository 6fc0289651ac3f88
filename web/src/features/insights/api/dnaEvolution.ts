// The DNA evolution, month by month: held by its screen (useDnaEvolution), which asks again
// while months are still being prepared.
import { apiEndpoints } from "@/api";
import type { DnaEvolutionResponse } from "@/api/contracts";

export async function loadDnaEvolution(): Promise<DnaEvolutionResponse> {
  const result = await apiEndpoints.fetchDnaEvolution();
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}
