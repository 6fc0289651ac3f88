// Social actions the other features call. They answer plain objects and never throw for a
// failed request.
import { apiEndpoints, queryClient } from "@/api";

export async function setUserBlockedAction(
  input: unknown,
): Promise<{ ok: true; isBlocked: boolean } | { ok: false; message: string }> {
  const { targetUserId, blocked } = (input ?? {}) as { targetUserId?: unknown; blocked?: unknown };
  if (typeof targetUserId !== "string" || typeof blocked !== "boolean") {
    return { ok: false, message: "That request was not valid." };
  }
  const result = await apiEndpoints.setUserBlocked(targetUserId, blocked);
  if (!result.ok) return { ok: false, message: result.failure.message };
  void queryClient.invalidateQueries({ refetchType: "active", type: "active" });
  return { ok: true, isBlocked: result.value.isBlocked };
}
