// The archive's month: its calendar of listening and its moments. Held by the archive screen.
import { apiEndpoints } from "@/api";
import type { ArchiveMonth } from "@/api/contracts";

/** The month's calendar and moments; throws "request_failed" when the service does not answer it. */
export async function loadArchiveMonth(month: string): Promise<ArchiveMonth> {
  const result = await apiEndpoints.fetchArchiveMonth(month);
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}
