import { fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { RadioStation } from "@/api/contracts";
import { useUIStore } from "@/features/notify";
import { failure, fakeApi, type FakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { renderBrowse } from "@/testing/browse";
import { removeFailedMessage, RadioScreen } from "./RadioScreen";

const station = (n: number, title: string): RadioStation => ({
  id: `00000000-0000-4000-8000-00000000000${n}`,
  seedType: "artist",
  seedId: `a${n}`,
  title,
  subtitle: "Artist radio",
  artworkUrls: [],
  tune: { variety: "medium", selection: "blend", filters: [] },
  lastPlayedAt: null,
});

const first = station(1, "Alpha Radio");
const second = station(2, "Beta Radio");

let errors: string[] = [];
beforeEach(() => {
  errors = [];
  useUIStore.setState({ showError: (message: string) => void errors.push(message) } as never);
});

function serve(removal: () => Response): FakeApi {
  return fakeApi({
    "GET /api/v1/radio": () => jsonResponse({ stations: [first, second] }),
    "GET /api/v1/me/recommendation-prefs": () => failure("internal_error", 500),
    [`DELETE /api/v1/radio/${second.id}`]: removal,
  });
}

const stationList = async () => {
  await screen.findByRole("button", { name: `Remove ${second.title}` });
  return () => screen.queryAllByRole("button", { name: /^Remove / }).map((button) => button.getAttribute("aria-label"));
};

describe("removing a radio station", () => {
  it.each([
    { name: "the service removes it: it leaves the list without a new read", answer: () => jsonResponse({ deleted: true }), shown: [`Remove ${first.title}`], error: [] },
    { name: "the service keeps it: it stays, and the screen says so", answer: () => jsonResponse({ deleted: false }), shown: [`Remove ${first.title}`, `Remove ${second.title}`], error: [removeFailedMessage] },
    { name: "the request fails: it stays, and the screen says so", answer: () => failure("internal_error", 500), shown: [`Remove ${first.title}`, `Remove ${second.title}`], error: [removeFailedMessage] },
  ])("$name", async ({ answer, shown, error }) => {
    const api = serve(answer);
    renderBrowse(<RadioScreen />, "/radio");
    const removeButtons = await stationList();
    fireEvent.click(screen.getByRole("button", { name: `Remove ${second.title}` }));
    await waitFor(() => expect(api.calls(`DELETE /api/v1/radio/${second.id}`)).toHaveLength(1));
    await waitFor(() => expect(removeButtons()).toEqual(shown));
    await waitFor(() => expect(errors).toEqual(error));
    expect(api.calls("GET /api/v1/radio")).toHaveLength(1);
  });
});
