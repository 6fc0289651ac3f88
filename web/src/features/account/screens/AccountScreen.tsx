import { useQueryClient } from "@tanstack/react-query";
import { useState, useSyncExternalStore, type ReactNode } from "react";
import { getConnectivityMonitor } from "@/api";
import type { MeResponse } from "@/api/contracts";
import { QueryView, Skeleton, useQueryParams } from "@/design";
import { SoundSettings } from "@/features/player";
import { useBlockedAccounts } from "../api/blockedAccounts";
import { discordSettingsQuery, useDiscordSettings } from "../api/discordSettings";
import { useMe } from "../api/me";
import { useNotificationPreferences } from "../api/notificationPreferences";
import { useOnboardingOptionsQuery } from "../api/onboardingOptions";
import { useAccountSecurity } from "../api/security";
import { useAccountTaste } from "../api/taste";
import { useConnectCallbacks } from "../connect/useConnectCallbacks";
import { accountTabFrom, type AccountTabId } from "../settings/accountTabs";
import { AccountTabs } from "../settings/AccountTabs";
import { AppearanceSettings } from "../settings/AppearanceSettings";
import { BlockedAccounts } from "../settings/BlockedAccounts";
import { DiscordConnectionSettings, noFlash, type ConnectFlash } from "../settings/DiscordConnectionSettings";
import { NotificationSettings } from "../settings/NotificationSettings";
import { PlaybackSettings } from "../settings/PlaybackSettings";
import { ProfileSettings } from "../settings/ProfileSettings";
import { SecuritySettings } from "../settings/SecuritySettings";
import { TasteSettings } from "../settings/TasteSettings";

const subscribeOnline = (listener: () => void) => getConnectivityMonitor().subscribe(() => listener());
const isOnline = () => getConnectivityMonitor().isOnline();

/** A tab's body once its data is in; a skeleton until then. */
function Await<T>({ data, children }: { data: T | undefined; children: (data: T) => ReactNode }) {
  if (data === undefined) {
    return (
      <div role="status" aria-label="Loading" className="flex flex-col gap-3">
        <Skeleton className="h-8 w-1/3" />
        <Skeleton className="h-40 w-full" />
      </div>
    );
  }
  return <>{children(data)}</>;
}

/**
 * Follows the Discord callbacks the host hands over while the screen is shown. A callback that
 * carries a state belongs to the page's own connection flow, which reports it once it is
 * complete; here it only reloads the settings. A state-less one comes from elsewhere (an
 * address the service sent the browser to) and is reported by the Connections tab.
 */
function useDiscordCallbacks(): ConnectFlash {
  const [flash, setFlash] = useState<ConnectFlash>(noFlash);
  const queryClient = useQueryClient();
  useConnectCallbacks("discord", (params) => {
    void queryClient.invalidateQueries({ queryKey: discordSettingsQuery.queryKey });
    if (params.has("state")) return;
    const error = params.get("discord_error");
    setFlash({ connected: error === null, error });
  });
  return flash;
}

function TabBody({ tab, me, flash }: { tab: AccountTabId; me: MeResponse; flash: ConnectFlash }) {
  const taste = useAccountTaste();
  const options = useOnboardingOptionsQuery();
  const notifications = useNotificationPreferences();
  const blocked = useBlockedAccounts();
  // Read now so that the later tabs find their data when they are opened.
  const security = useAccountSecurity();
  const discord = useDiscordSettings();
  const genres = options.isError ? [] : options.data?.genres;

  switch (tab) {
    case "profile":
      return (
        <ProfileSettings
          profile={{
            displayName: me.user.displayName ?? "",
            handle: me.user.handle ?? null,
            avatarUrl: me.user.avatarUrl ?? null,
            bannerUrl: me.user.bannerUrl ?? null,
            bio: null,
          }}
        />
      );
    case "preferences":
      return (
        <Await data={taste.data && genres ? { taste: taste.data, genres } : undefined}>
          {(loaded) => <TasteSettings taste={loaded.taste} genreOptions={loaded.genres} />}
        </Await>
      );
    case "playback":
      return <PlaybackSettings initialPreferences={me.preferences} />;
    case "personalize":
      return (
        <div className="flex flex-col gap-6">
          <div className="rounded-[16px] bg-white/4 p-6 ring-1 ring-white/8">
            <AppearanceSettings />
          </div>
          <div className="rounded-[16px] bg-white/4 p-6 ring-1 ring-white/8">
            <SoundSettings />
          </div>
        </div>
      );
    case "notifications":
      return <Await data={notifications.data}>{(list) => <NotificationSettings initialPreferences={list} />}</Await>;
    case "privacy":
      return <Await data={blocked.data}>{(users) => <BlockedAccounts initialUsers={users} />}</Await>;
    case "connections":
      return <Await data={discord.data}>{(settings) => <DiscordConnectionSettings initialSettings={settings} flash={flash} />}</Await>;
    case "security":
      return <SecuritySettings sessions={security.data?.logins ?? []} hasPassword={security.data?.hasPassword ?? true} />;
  }
}

export function AccountScreen() {
  const params = useQueryParams();
  // The address picks the first tab only; switching later leaves the address alone.
  const [tab, setTab] = useState<AccountTabId>(() => accountTabFrom(params.get("tab")));
  const me = useMe();
  const online = useSyncExternalStore(subscribeOnline, isOnline, () => true);
  const flash = useDiscordCallbacks();
  return (
    <section aria-label="Account" className="mx-auto flex w-full max-w-5xl flex-col gap-6 px-6 py-8">
      {!online && (
        <p role="status" className="rounded-[12px] bg-white/6 px-4 py-2 text-sm text-textMuted">
          You're offline. Changes can't be saved until you're connected again.
        </p>
      )}
      <QueryView isLoading={me.isPending} error={me.error} hasData={me.data !== undefined} onRetry={() => void me.refetch()}>
        {me.data && (
          <>
            <header>
              <h1 className="text-3xl font-bold">
                Account Settings
              </h1>
              <p className="mt-1 text-textMuted">Manage your profile, preferences, connections, and security.</p>
            </header>
            <AccountTabs selected={tab} onSelect={setTab}>
              <TabBody tab={tab} me={me.data} flash={flash} />
            </AccountTabs>
          </>
        )}
      </QueryView>
    </section>
  );
}
