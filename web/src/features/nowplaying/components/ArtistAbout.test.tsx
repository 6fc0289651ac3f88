import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { loadArtistDetail } from "../api/artistDetail";
import { ArtistAbout, type ArtistRef } from "./ArtistAbout";
import { artistDetail, renderInShell, serveMusic } from "@/testing/nowPlaying";

const artistsOf = (count: number): ArtistRef[] => Array.from({ length: count }, (_, i) => ({ id: `ar${i + 1}`, name: `Name ${i + 1}` }));

describe("ArtistAbout", () => {
  it("shows the main artist with listeners in en-US form, the bio and the similar songs", async () => {
    serveMusic({
      artists: { ar1: artistDetail("ar1", { name: "Aurora Vale", monthlyListeners: 1234567, bio: "Sings at dawn." }) },
      similar: { t1: [{ id: "s1", title: "Like It" }, { id: "s2", title: "Like That" }] },
    });
    const view = renderInShell(<ArtistAbout artists={artistsOf(1)} trackId="t1" />);
    const card = await screen.findByRole("button", { name: "Open Aurora Vale" });
    expect(card).toHaveTextContent("1,234,567 monthly listeners");
    expect(card).toHaveTextContent("Sings at dawn.");
    expect(await screen.findByText("Like It")).toBeInTheDocument();
    expect(screen.getByText("Like That")).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Featuring" })).not.toBeInTheDocument();
    fireEvent.click(card);
    expect(view.path()).toBe("/artist/ar1");
  });

  it("features every artist after the first, looking up pictures for six of them", async () => {
    const detailed = Object.fromEntries(artistsOf(8).map(({ id }) => [id, artistDetail(id)]));
    const service = serveMusic({ artists: detailed });
    renderInShell(<ArtistAbout artists={artistsOf(8)} trackId="t1" />);
    const featuring = screen.getByRole("region", { name: "Featuring" });
    expect(within(featuring).getAllByRole("button")).toHaveLength(7);
    await waitFor(() => expect(featuring.querySelectorAll("img")).toHaveLength(6));
    const looked = service.requests.filter((r) => r.path.startsWith("/api/v1/artists/")).map((r) => r.path.split("/").at(-1));
    expect(new Set(looked)).toEqual(new Set(["ar1", "ar2", "ar3", "ar4", "ar5", "ar6", "ar7"]));
    // The eighth keeps its own picture, which it has none of: a person icon.
    expect(within(within(featuring).getAllByRole("button")[6]!).getByTestId("artist-placeholder")).toBeInTheDocument();
  });

  it("a placeholder picture counts as none, and a failed lookup says so", async () => {
    serveMusic({ artists: { ar1: artistDetail("ar1", { imageUrl: "https://img.example/artist-default-film.png" }) } });
    const view = renderInShell(<ArtistAbout artists={artistsOf(1)} trackId="t1" />);
    const card = await screen.findByRole("button", { name: "Open Artist ar1" });
    expect(within(card).getByTestId("artist-placeholder")).toBeInTheDocument();
    expect(card.querySelector("img")).toBeNull();
    expect(await screen.findByText("No similar songs found")).toBeInTheDocument();

    view.rerender(<></>);
    serveMusic({});
    renderInShell(<ArtistAbout artists={artistsOf(1)} trackId="t1" />);
    expect(await screen.findByText("Artist details unavailable")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "About the artist" })).toBeDisabled();
  });

  it("a new track whose lookups find nothing no longer shows the earlier artist or songs", async () => {
    serveMusic({ artists: { ar1: artistDetail("ar1", { name: "Earlier" }) }, similar: { t1: [{ id: "s1", title: "Old Song" }] } });
    const view = renderInShell(<ArtistAbout artists={artistsOf(1)} trackId="t1" />);
    await screen.findByRole("button", { name: "Open Earlier" });
    await screen.findByText("Old Song");
    view.rerender(<ArtistAbout artists={[{ id: "gone", name: "Gone" }]} trackId="t2" />);
    expect(await screen.findByText("Artist details unavailable")).toBeInTheDocument();
    expect(await screen.findByText("No similar songs found")).toBeInTheDocument();
    expect(screen.queryByText("Earlier")).not.toBeInTheDocument();
    expect(screen.queryByText("Old Song")).not.toBeInTheDocument();
  });

  it("an answer for an earlier artist is dropped", async () => {
    let release: (() => void) | undefined;
    serveMusic({
      artists: {
        slow: () => new Promise((resolve) => (release = () => resolve(artistDetail("slow", { name: "Too Late" })))),
        ar2: artistDetail("ar2", { name: "Current" }),
      },
    });
    const view = renderInShell(<ArtistAbout artists={[{ id: "slow", name: "Slow" }]} trackId="t1" />);
    // The earlier artist's read is on its way before the track changes.
    await waitFor(() => expect(release).toBeDefined());
    view.rerender(<ArtistAbout artists={[{ id: "ar2", name: "Current" }]} trackId="t2" />);
    await screen.findByRole("button", { name: "Open Current" });
    release!();
    // The same read, shared: once it has settled, the card has had the late answer handed to it.
    expect((await act(() => loadArtistDetail("slow")))?.name).toBe("Too Late");
    expect(screen.getByRole("button", { name: "Open Current" })).toBeInTheDocument();
    expect(screen.queryByText("Too Late")).not.toBeInTheDocument();
  });
});
