import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecordedRequest } from "@/testing/fetch";
import { setUserBlockedAction } from "@/features/social";
import { saveNotificationPreference, updatePreferencesAction } from "./actions";
import { bodyOf, requestsTo, serveAccount } from "@/testing/account";

let requests: RecordedRequest[];
beforeEach(() => {
  requests = serveAccount({ "PATCH /api/v1/me": { ok: true } });
});
afterEach(() => vi.unstubAllGlobals());

describe("updatePreferencesAction", () => {
  it.each([
    ["switches read true only for the text true", [["autoplay", "true"], ["gaplessPlayback", "yes"], ["autoResume", "false"]], { autoplay: true, gaplessPlayback: false, autoResume: false }],
    ["numbers are trimmed decimal integers", [["crossfadeSeconds", " 9 "], ["defaultVolume", "70"]], { crossfadeSeconds: 9, defaultVolume: 70 }],
    ["a number that does not parse is left out", [["crossfadeSeconds", "abc"], ["defaultVolume", ""]], {}],
  ])("%s", async (_, entries, sent) => {
    const form = new FormData();
    for (const [name, value] of entries) form.append(name, value);
    expect(await updatePreferencesAction(form)).toEqual({ success: true, data: sent });
    expect(bodyOf(requestsTo(requests, "PATCH", "/api/v1/me")[0])).toEqual(sent);
  });
});

describe("requests refused before they are sent", () => {
  it.each([
    ["an unknown notification type", () => saveNotificationPreference({ type: "friend_joined", enabled: true })],
    ["a notification switch that is not a boolean", () => saveNotificationPreference({ type: "jam_invite", enabled: "yes" })],
    ["an unblock without an account", () => setUserBlockedAction({ blocked: false })],
  ])("%s", async (_, run) => {
    const result = await run();
    expect(result).toEqual({ ok: false, message: "That request was not valid." });
    expect(requests).toHaveLength(0);
  });
});
