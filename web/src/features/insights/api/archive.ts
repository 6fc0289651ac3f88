// The archive's reads: a month of listening and one day's plays.
import { apiEndpoints } from "@/api";
import type { ArchiveDay, ArchiveMonth } from "@/api/contracts";

/** The month's calendar and moments; throws "request_failed" when the service does not answer it. */
export async function archiveMonthAction(month: string): Promise<ArchiveMonth> {
  const result = await apiEndpoints.fetchArchiveMonth(month);
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}

/** The plays of one day, or null when they cannot be read. */
export async function archiveDayAction(date: string): Promise<ArchiveDay | null> {
  const result = await apiEndpoints.fetchArchiveDay(date);
  return result.ok ? result.value : null;
}
