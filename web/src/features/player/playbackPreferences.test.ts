import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { meQueryKey, queryClient } from "@/api";
import { failure, fakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { updatePreferencesAction } from "./playbackPreferences";

describe("saving playback preferences", () => {
  const other = ["browse", "home"];
  beforeEach(() => {
    queryClient.clear();
    queryClient.setQueryData([...meQueryKey], { cached: true });
    queryClient.setQueryData(other, { cached: true });
  });
  afterEach(() => queryClient.clear());

  const stale = () => [meQueryKey, other].filter((key) => queryClient.getQueryState(key)?.isInvalidated);

  it.each([
    { name: "a saved change marks the user (who holds the preferences), nothing else", answer: () => jsonResponse({ ok: true }), expected: [meQueryKey] },
    { name: "a refused change marks nothing", answer: () => failure("internal_error", 500), expected: [] },
  ])("$name", async ({ answer, expected }) => {
    fakeApi({ "PATCH /api/v1/me": answer });
    const form = new FormData();
    form.append("autoplay", "true");
    await updatePreferencesAction(form);
    expect(stale()).toEqual(expected);
  });
});
