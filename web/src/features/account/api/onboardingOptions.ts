// The genres and artists onboarding and the taste settings offer.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { accountKeys } from "./keys";

export const onboardingOptionsQuery = queryOptions({
  queryKey: accountKeys.onboardingOptions(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchOnboardingOptions()),
});

export const useOnboardingOptionsQuery = () => useQuery(onboardingOptionsQuery);
