// The listening stats of one period.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { fetchStats, unwrapResult } from "@/api";
import type { StatsPeriod } from "@/api/contracts";
import { insightsKeys } from "./keys";

export const statsQuery = (period: StatsPeriod) =>
  queryOptions({ queryKey: insightsKeys.stats(period), queryFn: async () => unwrapResult(await fetchStats(period)) });

export const useStatsQuery = (period: StatsPeriod) => useQuery(statsQuery(period));
