import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jsonResponse, type RecordedRequest } from "@/testing/fetch";
import { takeNextPath } from "@/features/auth";
import { searchTooFastMessage } from "../hooks/useArtistSearch";
import { OnboardingScreen } from "../screens/OnboardingScreen";
import { bodyOf, onboardingOptions, renderAccount, requestsTo, serveAccount, type Handler } from "@/testing/account";
import { submitTasteAction } from "./submitTasteAction";

const artistsPath = "/api/v1/onboarding/artists";
let requests: RecordedRequest[];

function serve(extra: Record<string, Handler | unknown> = {}) {
  requests = serveAccount({ "GET /api/v1/onboarding/options": onboardingOptions(), ...extra });
}

const button = (name: string) => screen.getByRole("button", { name });
const click = (name: string) => fireEvent.click(button(name));

async function showFlow() {
  renderAccount(<OnboardingScreen />, "/onboarding");
  await screen.findByRole("heading", { name: "What moves you?" });
}

function chooseGenres(names: string[]) {
  for (const name of names) click(name);
}

beforeEach(() => serve());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("onboarding steps", () => {
  it("keeps Continue disabled below the minimum and counts the choices", async () => {
    await showFlow();
    chooseGenres(["Pop", "Rock"]);
    expect(button("Continue")).toBeDisabled();
    expect(screen.getByText("2 of 3 selected")).toBeInTheDocument();
    expect(button("Pop")).toHaveAttribute("aria-pressed", "true");
    chooseGenres(["Jazz"]);
    expect(button("Continue")).toBeEnabled();
    expect(button("Back")).toBeDisabled();
  });

  it("disables every unchosen chip once twelve are chosen", async () => {
    await showFlow();
    const genres = onboardingOptions().genres;
    chooseGenres(genres.slice(0, 12));
    expect(screen.getByText("12 of 3 selected")).toBeInTheDocument();
    expect(button(genres[12])).toBeDisabled();
    fireEvent.click(button(genres[12]));
    expect(button(genres[12])).toHaveAttribute("aria-pressed", "false");
    // A chosen chip can still be let go, which frees a place.
    click(genres[0]);
    expect(button(genres[12])).toBeEnabled();
  });

  it("keeps every choice when going back from the last step to the first", async () => {
    await showFlow();
    chooseGenres(["Pop", "Rock", "Jazz"]);
    click("Continue");
    expect(await screen.findByRole("heading", { name: "Which languages do you listen in?" })).toBeInTheDocument();
    click("Hindi");
    click("Continue");
    expect(screen.getByText("Popular right now")).toBeInTheDocument();
    click("Aurora Vale");
    click("Back");
    expect(button("Hindi")).toHaveAttribute("aria-pressed", "true");
    click("Back");
    for (const name of ["Pop", "Rock", "Jazz"]) expect(button(name)).toHaveAttribute("aria-pressed", "true");
    click("Continue");
    click("Continue");
    expect(button("Aurora Vale")).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByText("1 of 3 selected")).toBeInTheDocument();
  });

  it("sends the choices in the order chosen and hands the way home to the session", async () => {
    serve({ "GET /api/v1/onboarding/options": onboardingOptions(), "POST /api/v1/onboarding/taste": { onboardedAt: "2026-12-14T00:00:00Z" } });
    const changed = vi.fn();
    window.addEventListener("tarvello:auth-changed", changed);
    await showFlow();
    chooseGenres(["Rock", "Pop", "Jazz"]);
    click("Continue");
    click("English");
    click("Continue");
    for (const name of ["Coral Drift", "Aurora Vale", "Blue Harbor"]) click(name);
    click("Start listening");
    await waitFor(() => expect(changed).toHaveBeenCalledTimes(1));
    window.removeEventListener("tarvello:auth-changed", changed);
    const [sent] = requestsTo(requests, "POST", "/api/v1/onboarding/taste");
    expect(bodyOf(sent)).toEqual({
      genres: ["Rock", "Pop", "Jazz"],
      languages: ["English"],
      artists: [
        { id: "ar3", name: "Coral Drift" },
        { id: "ar1", name: "Aurora Vale" },
        { id: "ar2", name: "Blue Harbor" },
      ],
    });
    expect(takeNextPath()).toBe("/home");
  });

  it("shows a refused submission and keeps the step and the choices", async () => {
    serve({
      "GET /api/v1/onboarding/options": onboardingOptions(),
      "POST /api/v1/onboarding/taste": () => jsonResponse({ error: { code: "invalid_input", message: "Choose at least three artists." } }, 400),
    });
    await showFlow();
    chooseGenres(["Rock", "Pop", "Jazz"]);
    click("Continue");
    click("English");
    click("Continue");
    for (const name of ["Coral Drift", "Aurora Vale", "Blue Harbor"]) click(name);
    click("Start listening");
    expect(await screen.findByRole("alert")).toHaveTextContent("Choose at least three artists.");
    expect(button("Coral Drift")).toHaveAttribute("aria-pressed", "true");
    expect(button("Start listening")).toBeEnabled();
  });

  it("shows the error panel with a retry when the options cannot be loaded", async () => {
    serve({ "GET /api/v1/onboarding/options": () => jsonResponse({ error: { code: "internal", message: "The service is down." } }, 500) });
    renderAccount(<OnboardingScreen />, "/onboarding");
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();
  });
});

describe("submitTasteAction", () => {
  it("drops artist entries that are not JSON or lack a text id and name", async () => {
    serve({ "POST /api/v1/onboarding/taste": { onboardedAt: "2026-12-14T00:00:00Z" } });
    const form = new FormData();
    form.append("genre", "Rock");
    form.append("language", "English");
    form.append("artist", JSON.stringify({ id: "ar1", name: "Aurora Vale", imageUrl: "x" }));
    form.append("artist", "{not json");
    form.append("artist", JSON.stringify({ id: 7, name: "Numbers" }));
    form.append("artist", "null");
    expect(await submitTasteAction({ status: "idle" }, form)).toEqual({ status: "idle" });
    expect(bodyOf(requestsTo(requests, "POST", "/api/v1/onboarding/taste")[0])).toEqual({
      genres: ["Rock"],
      languages: ["English"],
      artists: [{ id: "ar1", name: "Aurora Vale" }],
    });
  });
});

describe("artist search", () => {
  async function onArtistStep() {
    await showFlow();
    chooseGenres(["Rock", "Pop", "Jazz"]);
    click("Continue");
    click("English");
    click("Continue");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    return screen.getByRole("searchbox", { name: "Search artists" });
  }
  const searches = () => requests.filter((request) => new URL(request.url).pathname === artistsPath);
  const type = (box: HTMLElement, text: string) => fireEvent.change(box, { target: { value: text } });

  it("sends nothing for one letter and one request 300 ms after the last key", async () => {
    serve({
      "GET /api/v1/onboarding/options": onboardingOptions(),
      [`GET ${artistsPath}`]: (request: RecordedRequest) =>
        jsonResponse({ query: "ad", artists: [{ id: "x1", name: `Found ${new URL(request.url).searchParams.get("q")}`, imageUrl: null, subtitle: "" }] }),
    });
    const box = await onArtistStep();
    type(box, "a");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(searches()).toHaveLength(0);
    expect(screen.getByText("Popular right now")).toBeInTheDocument();

    type(box, "ad");
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(searches()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(searches()).toHaveLength(1);
    expect(new URL(searches()[0].url).searchParams.get("q")).toBe("ad");
    expect(searches()[0].headers.accept).toBe("application/json");
    vi.useRealTimers();
    expect(await screen.findByRole("button", { name: "Found ad" })).toBeInTheDocument();
    expect(screen.getByText("Search results")).toBeInTheDocument();
  });

  it("drops a late reply to an earlier query and aborts the request it replaces", async () => {
    const held: Record<string, (response: Response) => void> = {};
    serve({
      "GET /api/v1/onboarding/options": onboardingOptions(),
      [`GET ${artistsPath}`]: (request: RecordedRequest) => {
        const q = new URL(request.url).searchParams.get("q") ?? "";
        return new Promise<Response>((resolve) => (held[q] = resolve));
      },
    });
    const box = await onArtistStep();
    type(box, "ad");
    await act(() => vi.advanceTimersByTimeAsync(300));
    type(box, "adele");
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(searches()).toHaveLength(2);
    expect(searches()[0].signal?.aborted).toBe(true);
    const answer = (name: string) => jsonResponse({ query: "", artists: [{ id: name, name, imageUrl: null, subtitle: "" }] });
    await act(async () => held.adele(answer("Adele")));
    await act(async () => held.ad(answer("Old answer")));
    vi.useRealTimers();
    expect(await screen.findByRole("button", { name: "Adele" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Old answer" })).toBeNull();
  });

  it.each([
    [429, searchTooFastMessage],
    [503, "Artist search is temporarily unavailable."],
  ])("a %i answer reads its message and leaves the popular choices usable", async (status, message) => {
    serve({ "GET /api/v1/onboarding/options": onboardingOptions(), [`GET ${artistsPath}`]: () => jsonResponse({}, status) });
    const box = await onArtistStep();
    type(box, "adele");
    await act(() => vi.advanceTimersByTimeAsync(300));
    vi.useRealTimers();
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    type(box, "");
    expect(within(document.body).getByRole("button", { name: "Aurora Vale" })).toBeEnabled();
  });
});
