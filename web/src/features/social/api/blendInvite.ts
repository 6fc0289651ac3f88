// A Blend invitation, by its code.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { BlendInvite } from "@/api/contracts";
import { socialKeys } from "./keys";

/** The invitation, or null for an empty code and for any failure. */
export async function loadBlendInvite(code: string): Promise<BlendInvite | null> {
  const trimmed = code.trim();
  if (trimmed === "") return null;
  const result = await apiEndpoints.fetchBlendInvite(trimmed);
  return result.ok ? result.value : null;
}

export const blendInviteQuery = (code: string) =>
  queryOptions({ queryKey: socialKeys.blendInvite(code), queryFn: () => loadBlendInvite(code), enabled: code !== "" });

export const useBlendInvite = (code: string) => useQuery(blendInviteQuery(code));
