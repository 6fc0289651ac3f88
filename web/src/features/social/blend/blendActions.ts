// The Blend screens' doors to the service. Each answers a record and never throws for a
// service failure; the screens turn reasons into the sentences below.
import { apiEndpoints, originUrl, type ApiFailure } from "@/api";

const keptReasons = ["unauthenticated", "invalid_input", "not_found", "forbidden", "conflict", "rate_limited"];
const keptJoinReasons = [...keptReasons, "archived", "full", "busy"];

/** The failure's code when it is one the screens know, else "internal_error". */
export function blendFailureReason(failure: ApiFailure, joining = false): string {
  return (joining ? keptJoinReasons : keptReasons).includes(failure.code) ? failure.code : "internal_error";
}

export const blendJoinMessages: Record<string, string> = {
  not_found: "That Blend link is no longer valid.",
  archived: "This Blend has been archived.",
  full: "This Blend is full.",
  unauthenticated: "Sign in to join this Blend.",
  invalid_input: "That Blend link is not valid.",
  busy: "Someone else is joining right now. Try again in a moment.",
  internal_error: "We could not join that Blend. Try again.",
};
export const blendJoinMessage = (reason: string) => blendJoinMessages[reason] ?? "We could not join that Blend.";

export const blendCreateMessages: Record<string, string> = {
  unauthenticated: "Sign in to create a Blend.",
  rate_limited: "Too many Blends created. Try again in a little while.",
  invalid_input: "That request was not valid.",
  internal_error: "We could not create that Blend. Try again.",
};
export const blendCreateMessage = (reason: string) => blendCreateMessages[reason] ?? "We could not create that Blend.";

const statusLabels: Record<string, string> = { forming: "Waiting for friends", active: "Active", archived: "Archived" };
export const blendStatusLabel = (status: string) => statusLabels[status] ?? status;

type Failed = { ok: false; reason: string };

export async function createBlendAction(): Promise<{ ok: true; inviteCode: string; inviteUrl: string; playlistId: string | null } | Failed> {
  const result = await apiEndpoints.createBlend();
  if (!result.ok) return { ok: false, reason: blendFailureReason(result.failure) };
  return { ok: true, ...result.value };
}

export async function joinBlendAction(input: { inviteCode?: unknown }): Promise<{ ok: true; playlistId: string | null } | Failed> {
  if (typeof input?.inviteCode !== "string") return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.joinBlend(input.inviteCode.trim());
  if (!result.ok) return { ok: false, reason: blendFailureReason(result.failure, true) };
  return { ok: true, playlistId: result.value.playlistId };
}

export async function openBlendPlaylistAction(publicId: string): Promise<{ ok: true; playlistId: string } | Failed> {
  const result = await apiEndpoints.resolveBlendPlaylist(publicId);
  if (!result.ok) return { ok: false, reason: blendFailureReason(result.failure) };
  return { ok: true, playlistId: result.value.playlistId };
}

export async function removeBlendAction(publicId: string): Promise<{ ok: true } | Failed> {
  const result = await apiEndpoints.removeBlend(publicId);
  return result.ok ? { ok: true } : { ok: false, reason: blendFailureReason(result.failure) };
}

export const blendInviteLink = (inviteCode: string) => originUrl(`/blend/${encodeURIComponent(inviteCode)}`);

/** "3 members", "X, Y +2", "X, Y". */
export function blendMemberLine(memberNames: readonly string[], memberCount: number): string {
  if (memberNames.length === 0) return `${memberCount} members`;
  const unnamed = memberCount - memberNames.length;
  return unnamed > 0 ? `${memberNames.join(", ")} +${unnamed}` : memberNames.join(", ");
}

export function blendInviteDescription(names: readonly string[]): string {
  if (names.length === 0) return "A Blend of music built from where your listening overlaps.";
  if (names.length === 1) return `A Blend of music for ${names[0]} and you.`;
  return `A Blend of music for ${names.slice(0, -1).join(", ")} and ${names.at(-1)}.`;
}

/** The same Blend described to one of its own members, who is among the names. */
export function blendMembersDescription(names: readonly string[]): string {
  if (names.length === 0) return "A Blend of music built from where your listening overlaps.";
  if (names.length === 1) return `A Blend of music for ${names[0]}, waiting for friends to join.`;
  return `A Blend of music for ${names.slice(0, -1).join(", ")} and ${names.at(-1)}.`;
}
