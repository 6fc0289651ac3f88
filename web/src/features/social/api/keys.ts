// The query keys of the social feature: every read of this feature sits under socialKeys.all,
// so a write can mark exactly the reads whose data it changes.
export const socialKeys = {
  all: ["social"] as const,
  profile: (handle: string) => [...socialKeys.all, "profile", handle] as const,
  friendsActivity: () => [...socialKeys.all, "friends", "activity"] as const,
  blends: () => [...socialKeys.all, "blends"] as const,
  blendInvite: (code: string) => [...socialKeys.all, "blend", "invite", code] as const,
  jam: () => [...socialKeys.all, "jam"] as const,
  /** The jam the user is in, as the side panel and the jam screen show it. */
  jamSummary: (userId: string) => [...socialKeys.jam(), "summary", userId] as const,
  jamInvite: (code: string) => [...socialKeys.jam(), "invite", code] as const,
};
