import type { NotificationKind } from "@/api/contracts";

/** The notification types this page shows, in order, with their label and hint. */
export const notificationTypeTexts: Readonly<Record<NotificationKind, { label: string; hint: string }>> = {
  playlist_collaboration_invite: { label: "Playlist invites", hint: "When someone invites you to collaborate on a playlist." },
  jam_invite: { label: "Jam activity", hint: "When someone joins a Jam you are in." },
  blend_ready: { label: "Blend updates", hint: "When someone joins your Blend or it refreshes." },
  sound_capsule_ready: { label: "Sound Capsule", hint: "When a new listening recap is ready." },
  import_done: { label: "Playlist imports", hint: "When a playlist import finishes." },
};

export const notificationKinds = Object.keys(notificationTypeTexts) as NotificationKind[];

export interface NotificationChoice {
  type: NotificationKind;
  enabled: boolean;
}

/** Keeps only the notification types this page knows, in the service's order. */
export function knownNotificationPreferences(list: readonly { type: string; enabled: boolean }[]): NotificationChoice[] {
  return list.filter((entry): entry is NotificationChoice => (notificationKinds as readonly string[]).includes(entry.type));
}

