import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { RecommendationPrefs, Track } from "@/api/contracts";
import { installFakeService } from "@/testing/service";
import { DiscoverScreen, discoverLines } from "../screens/DiscoverScreen";
import { renderBrowse } from "@/testing/browse";
import { trackView } from "@/testing/catalogTracks";
import { prefsSaveFailedMessage, RecommendationControls } from "./RecommendationControls";
import { usePlayerStore } from "@/features/player";

const asTrack = (n: number) => ({ ...trackView(n), encodedTrack: null, isrc: null }) as unknown as Track;

beforeEach(() => {
  usePlayerStore.setState({ nowPlaying: null, isPlaying: false, jam: null } as never);
});

describe("DiscoverScreen", () => {
  const emptyDiscover = { topArtists: [], trending: [], charts: [], newReleases: [], featuredPlaylists: [] };
  const emptyCard = { provider: "tarvello", entityType: "track", subtitle: "", artistNames: [], albumTitle: null, artworkUrl: null, durationMs: null, releaseYear: null, language: null, permaUrl: null };

  it("shows only the suggested grid and its line when the catalogue is empty", async () => {
    installFakeService({
      "GET /api/v1/discover": () => emptyDiscover,
      "GET /api/v1/home": () => ({ recentlyPlayed: [], madeForYou: [], shelves: [], suggested: [asTrack(1), asTrack(2)] }),
    });
    renderBrowse(<DiscoverScreen />, "/discover");
    expect(await screen.findByText(discoverLines.suggestionsOnly)).toBeInTheDocument();
    expect(await screen.findByText("Song 1")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Trending now" })).toBeNull();
    expect(screen.queryByText("Nothing to discover yet")).toBeNull();
  });

  it("draws a bounded page of an answer past any real one, and shows it", async () => {
    // Within the size of a read (a megabyte), yet thousands of cards and a text of 400 kB.
    const card = (i: number) => ({ ...emptyCard, providerTrackId: `t${i}`, title: i === 0 ? "M".repeat(400_000) : `Card ${i}` });
    installFakeService({
      "GET /api/v1/discover": () => ({ ...emptyDiscover, trending: Array.from({ length: 2000 }, (_, i) => card(i)) }),
      "GET /api/v1/home": () => ({ recentlyPlayed: [], madeForYou: [], shelves: [], suggested: [] }),
    });
    renderBrowse(<DiscoverScreen />, "/discover");
    expect(await screen.findByText("Card 1")).toBeInTheDocument();
    expect(document.body.textContent!.length).toBeLessThan(100_000);
    expect(document.body.querySelectorAll("*").length).toBeLessThan(5_000);
  });

  it("says there is nothing to discover with neither shelves nor suggestions", async () => {
    installFakeService({
      "GET /api/v1/discover": () => emptyDiscover,
      "GET /api/v1/home": () => ({ recentlyPlayed: [], madeForYou: [], shelves: [], suggested: [] }),
    });
    renderBrowse(<DiscoverScreen />, "/discover");
    expect(await screen.findByText("Nothing to discover yet")).toBeInTheDocument();
  });
});

describe("RecommendationControls", () => {
  const prefs = (extra: Partial<RecommendationPrefs> = {}): RecommendationPrefs => ({
    discovery: "blend",
    artistVariety: "medium",
    repetition: "medium",
    languages: [],
    genres: [],
    artists: [],
    blockedArtists: [],
    allowExplicit: true,
    updatedAt: null,
    ...extra,
  });

  function deferred() {
    let resolve!: (response: Response) => void;
    const promise = new Promise<Response>((r) => (resolve = r));
    return { promise, resolve };
  }
  const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
  const choice = (group: string, name: string) => within(screen.getByRole("radiogroup", { name: group })).getByRole("radio", { name: new RegExp(name) });

  it("shows a change at once, restores it with a message when refused", async () => {
    const { requests } = installFakeService({
      "GET /api/v1/me/recommendation-prefs": () => prefs(),
      "PATCH /api/v1/me/recommendation-prefs": () => json({ error: { code: "server_error", message: "x" } }, 500),
    });
    renderBrowse(<RecommendationControls />, "/radio");
    fireEvent.click(await findChoice("Familiar or new", "Discover"));
    expect(choice("Familiar or new", "Discover")).toHaveAttribute("aria-checked", "true");
    expect(await screen.findByText(prefsSaveFailedMessage)).toBeInTheDocument();
    expect(choice("Familiar or new", "Blend")).toHaveAttribute("aria-checked", "true");
    expect(JSON.parse(String(requests[1].body))).toEqual({ discovery: "discover" });
  });

  it("keeps the newer choice when an older answer arrives after it", async () => {
    const first = deferred();
    const answers = [first.promise, Promise.resolve(json(prefs({ discovery: "familiar" })))];
    installFakeService({
      "GET /api/v1/me/recommendation-prefs": () => prefs(),
      "PATCH /api/v1/me/recommendation-prefs": () => answers.shift(),
    });
    renderBrowse(<RecommendationControls />, "/radio");
    fireEvent.click(await findChoice("Familiar or new", "Discover"));
    fireEvent.click(choice("Familiar or new", "Familiar"));
    await waitFor(() => expect(choice("Familiar or new", "Familiar")).toHaveAttribute("aria-checked", "true"));
    await act(async () => first.resolve(json(prefs({ discovery: "discover" }))));
    expect(choice("Familiar or new", "Familiar")).toHaveAttribute("aria-checked", "true");
  });

  it("ignores a duplicate artist and cuts a 31st", async () => {
    const thirty = Array.from({ length: 30 }, (_, i) => `Artist ${i}`);
    const { requests } = installFakeService({
      "GET /api/v1/me/recommendation-prefs": () => prefs({ artists: thirty }),
    });
    renderBrowse(<RecommendationControls />, "/radio");
    const input = await screen.findByRole("textbox", { name: "Add an artist" });
    for (const name of [" Artist 3 ", "Newcomer"]) {
      fireEvent.change(input, { target: { value: name } });
      fireEvent.submit(input);
    }
    expect(screen.queryByText("Newcomer")).toBeNull();
    expect(requests).toHaveLength(1);
  });

  async function findChoice(group: string, name: string) {
    await screen.findByRole("radiogroup", { name: group });
    return choice(group, name);
  }
});

