// One day's plays in the archive. Held by the archive screen's day view.
import { apiEndpoints } from "@/api";
import type { ArchiveDay } from "@/api/contracts";

/** The plays of one day, or null when they cannot be read. */
export async function loadArchiveDay(date: string): Promise<ArchiveDay | null> {
  const result = await apiEndpoints.fetchArchiveDay(date);
  return result.ok ? result.value : null;
}
