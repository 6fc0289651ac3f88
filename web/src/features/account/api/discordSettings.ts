// The Discord connection and its sharing settings.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { DiscordSettings } from "@/api/contracts";
import { orFallback } from "./fallback";
import { accountKeys } from "./keys";

export const noDiscordSettings: DiscordSettings = {
  configured: false,
  connected: false,
  enabled: false,
  needsReconnect: false,
  sharingLive: false,
  username: null,
  avatarUrl: null,
};

export const discordSettingsQuery = queryOptions({
  queryKey: accountKeys.discord(),
  queryFn: (): Promise<DiscordSettings> => orFallback(apiEndpoints.fetchDiscordSettings(), (settings) => settings, noDiscordSettings),
});

export const useDiscordSettings = () => useQuery(discordSettingsQuery);
