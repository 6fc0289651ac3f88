// A user's public profile, by handle.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { socialKeys } from "./keys";

export const profileQuery = (handle: string) =>
  queryOptions({
    queryKey: socialKeys.profile(handle),
    queryFn: async () => unwrapResult(await apiEndpoints.fetchProfile(handle)),
    enabled: handle !== "",
  });

export const useProfileQuery = (handle: string) => useQuery(profileQuery(handle));
