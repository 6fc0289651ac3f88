export const accountTabs = [
  { id: "profile", label: "Profile" },
  { id: "preferences", label: "Taste" },
  { id: "playback", label: "Playback" },
  { id: "personalize", label: "Personalize" },
  { id: "notifications", label: "Notifications" },
  { id: "privacy", label: "Privacy" },
  { id: "connections", label: "Connections" },
  { id: "security", label: "Security" },
] as const;

export type AccountTabId = (typeof accountTabs)[number]["id"];

export const accountTabIds: readonly AccountTabId[] = accountTabs.map((tab) => tab.id);

/** The tab an address asks for; anything unknown opens the profile. */
export function accountTabFrom(value: string | null): AccountTabId {
  return accountTabIds.find((id) => id === value) ?? "profile";
}
