// The query keys of the social feature: every read of this feature sits under socialKeys.all,
// so a write can mark exactly the reads whose data it changes.
export const socialKeys = {
  all: ["social"] as const,
  profiles: () => [...socialKeys.all, "profile"] as const,
  profile: (handle: string) => [...socialKeys.profiles(), handle] as const,
  /** Who may see the user's own listening. */
  listeningPrivacy: () => [...socialKeys.all, "privacy"] as const,
  friends: () => [...socialKeys.all, "friends"] as const,
  friendsActivity: () => [...socialKeys.friends(), "activity"] as const,
  /** The accounts the user has blocked (the account settings list them). */
  blocked: () => [...socialKeys.all, "blocked"] as const,
  blends: () => [...socialKeys.all, "blends"] as const,
  blendInvite: (code: string) => [...socialKeys.blends(), "invite", code] as const,
  jam: () => [...socialKeys.all, "jam"] as const,
  /** The jam the user is in, as the side panel and the jam screen show it. */
  jamSummary: (userId: string) => [...socialKeys.jam(), "summary", userId] as const,
  jamInvite: (code: string) => [...socialKeys.jam(), "invite", code] as const,
};
