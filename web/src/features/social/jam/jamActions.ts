// The jam screens' doors to the service. Each answers a small record and never throws for a
// service failure; the screens turn reasons into the tables' sentences.
import { apiEndpoints, originUrl } from "@/api";
import type { JamPermissions, JamSeed } from "@/api/contracts";

const joinCodePattern = /^[A-Z0-9]{6,12}$/;
const keptReasons = ["unauthenticated", "invalid_input", "not_found", "forbidden", "conflict", "rate_limited"];
const keptJoinReasons = [...keptReasons, "ended", "full"];

/** A join code as typed: upper case, only A-Z and 0-9, at most 12 characters. */
export function normalizeJoinCode(text: string): string {
  return text
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, "")
    .slice(0, 12);
}

export const isJoinCode = (code: string) => joinCodePattern.test(code);

/** The failure's code when the screens know it, else "internal_error". */
export function narrowJamFailure(code: string, joining = false): string {
  return (joining ? keptJoinReasons : keptReasons).includes(code) ? code : "internal_error";
}

const sharedJoinMessages: Record<string, string> = {
  not_found: "No live Jam matches that code.",
  ended: "That Jam has already ended.",
  full: "That Jam is full.",
  unauthenticated: "Sign in to start or join a Jam.",
  invalid_input: "That code does not look right.",
  rate_limited: "Too many attempts. Wait a moment and try again.",
  internal_error: "Something went wrong. Try again.",
};

/** The sentence for a failure to start a jam or to join one with a code. */
export function jamJoinMessage(reason: string, starting: boolean): string {
  return sharedJoinMessages[reason] ?? (starting ? "Could not start a Jam." : "Could not join that Jam.");
}

const inviteMessages: Record<string, string> = {
  not_found: "That Jam link is no longer valid.",
  ended: "This Jam has already ended.",
  full: "This Jam is full.",
  unauthenticated: "Sign in to join this Jam.",
  invalid_input: "That Jam link is not valid.",
  internal_error: "We could not join that Jam. Try again.",
};

/** The sentence for a failure to join from an invitation. */
export const jamInviteMessage = (reason: string) => inviteMessages[reason] ?? "We could not join that Jam.";

const statusLabels: Record<string, string> = { lobby: "Waiting in the lobby", active: "Playing now", paused: "Paused" };
export const jamStatusLabel = (status: string) => statusLabels[status] ?? status;

export const jamInviteLink = (joinCode: string) => originUrl(`/jam/${encodeURIComponent(joinCode)}`);

type Failed = { ok: false; reason: string };

export async function startJamAction(input: { name?: unknown } = {}): Promise<{ ok: true; publicId: string; joinCode: string; seed: JamSeed } | Failed> {
  const name = typeof input.name === "string" && input.name.trim() !== "" ? input.name.trim() : null;
  const result = await apiEndpoints.createJam(name);
  if (!result.ok) return { ok: false, reason: narrowJamFailure(result.failure.code) };
  return { ok: true, ...result.value };
}

export async function joinJamAction(input: { joinCode?: unknown; playbackMode?: unknown }): Promise<{ ok: true; publicId: string; seed: JamSeed } | Failed> {
  if (typeof input.joinCode !== "string") return { ok: false, reason: "invalid_input" };
  const mode = input.playbackMode === "remote" ? "remote" : "local";
  const result = await apiEndpoints.joinJam(input.joinCode.trim().toUpperCase(), mode);
  if (!result.ok) return { ok: false, reason: narrowJamFailure(result.failure.code, true) };
  return { ok: true, ...result.value };
}

export async function endJamAction(): Promise<{ ok: boolean }> {
  return { ok: (await apiEndpoints.endJam()).ok };
}

export async function leaveJamAction(): Promise<{ ok: boolean }> {
  return { ok: (await apiEndpoints.leaveJam()).ok };
}

export async function updateJamPermissionsAction(permissions: Partial<Record<keyof JamPermissions, unknown>>): Promise<{ ok: boolean }> {
  const patch: Partial<JamPermissions> = {};
  if (typeof permissions.guestsCanControlPlayback === "boolean") patch.guestsCanControlPlayback = permissions.guestsCanControlPlayback;
  if (typeof permissions.guestsCanAddToQueue === "boolean") patch.guestsCanAddToQueue = permissions.guestsCanAddToQueue;
  return { ok: (await apiEndpoints.updateJamPermissions(patch)).ok };
}

export async function removeJamMemberAction(userId: unknown): Promise<{ ok: boolean }> {
  if (typeof userId !== "string" || userId === "") return { ok: false };
  return { ok: (await apiEndpoints.kickJamParticipant(userId)).ok };
}
