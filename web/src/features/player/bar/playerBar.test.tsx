import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { routeTableOf, RouteTableProvider, useSidePanelStore } from "@/design";
import { track } from "@/testing/player";
import { AudioEngineContext, type AudioEngineHandle } from "../AudioProvider";
import { playbackError } from "../playbackErrors";
import { usePlayerStore } from "../playerStore";
import { formatDuration } from "./format";
import { PlayerBar } from "./PlayerBar";
import { spinnerDelayMs } from "./PlayerControls";

const calls: string[] = [];
const engine: AudioEngineHandle = {
  getEngine: () => {
    throw new Error("not in these tests");
  },
  requestPlay: async () => undefined,
  ensureContext: async () => void calls.push("ensureContext"),
};

// The store's actions the bar reaches, recorded in order.
const actions = {
  togglePlayback: vi.fn(() => void calls.push("togglePlayback")),
  beginScrub: vi.fn(),
  endScrub: vi.fn(),
  toggleFullScreen: vi.fn(async () => undefined),
  next: vi.fn(),
};

function Providers({ children }: { children: ReactNode }) {
  return (
    <MemoryRouter>
      <RouteTableProvider value={routeTableOf([])}>
        <AudioEngineContext.Provider value={engine}>{children}</AudioEngineContext.Provider>
      </RouteTableProvider>
    </MemoryRouter>
  );
}

const showBar = () => render(<PlayerBar />, { wrapper: Providers });
const loaded = (change: Record<string, unknown> = {}) =>
  usePlayerStore.setState({ nowPlaying: track("t1"), duration: 200_000, progress: 50_000, status: "ready", ...change } as never);
const seek = () => screen.getByRole("slider", { name: "Seek" });
const transport = ["Enable shuffle", "Previous track", "Play", "Next track", "Enable repeat"];

beforeEach(() => {
  calls.length = 0;
  for (const spy of Object.values(actions)) spy.mockClear();
  usePlayerStore.setState(actions as never);
});

afterEach(() => vi.useRealTimers());

describe("formatDuration", () => {
  it.each([
    [59_999, "0:59"],
    [60_000, "1:00"],
    [3_600_000, "1:00:00"],
    [3_661_000, "1:01:01"],
    [-1, "0:00"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
  ])("%s ms reads %s", (ms, text) => expect(formatDuration(ms)).toBe(text));
});

describe("player bar", () => {
  it("with nothing loaded says so and disables the transport, the seek bar and the like button", () => {
    showBar();
    expect(screen.getByText("Nothing playing")).toBeInTheDocument();
    expect(screen.getByText("Pick a track to start")).toBeInTheDocument();
    for (const name of transport) expect(screen.getByRole("button", { name })).toBeDisabled();
    expect(seek()).toBeDisabled();
    expect(screen.getByRole("button", { name: "Save to your library" })).toBeDisabled();
  });

  it.each([
    { from: 0.5, deltaY: -100, to: 0.55 },
    { from: 0.5, deltaY: 100, to: 0.45 },
    { from: 0.98, deltaY: -100, to: 1 },
    { from: 0.02, deltaY: 100, to: 0 },
    { from: 0.33, deltaY: -3, to: 0.35 },
    { from: 0.5, deltaY: 0, to: 0.5 },
  ])("the mouse wheel over the volume slider moves $from by $deltaY to $to", ({ from, deltaY, to }) => {
    loaded({ volume: from, isMuted: false });
    showBar();
    const slider = screen.getByRole("slider", { name: "Volume" });
    const turn = new WheelEvent("wheel", { deltaY, bubbles: true, cancelable: true });
    fireEvent(slider, turn);
    expect(usePlayerStore.getState().volume).toBeCloseTo(to, 5);
    // The turn stays with the slider rather than also scrolling what lies behind it.
    expect(turn.defaultPrevented).toBe(deltaY !== 0);
  });

  it("leaves a jam guest without control the volume and the queue, nothing else", () => {
    loaded({ jam: { canControlPlayback: false }, volume: 0.5 });
    showBar();
    for (const name of transport) expect(screen.getByRole("button", { name })).toBeDisabled();
    expect(seek()).toBeDisabled();
    fireEvent.change(screen.getByRole("slider", { name: "Volume" }), { target: { value: "0.2" } });
    expect(usePlayerStore.getState().volume).toBe(0.2);
    fireEvent.click(screen.getByRole("button", { name: "Queue" }));
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(true);
  });

  it("resumes the audio context before playing from a pause", async () => {
    loaded();
    showBar();
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    await vi.waitFor(() => expect(calls).toEqual(["ensureContext", "togglePlayback"]));
  });

  it("names shuffle by the mode it leads to and marks smart shuffle", () => {
    loaded({ shuffle: "smart" });
    showBar();
    const button = screen.getByRole("button", { name: "Disable shuffle" });
    expect(button).toHaveAttribute("aria-pressed", "true");
    expect(within(button).getByTestId("smart-shuffle-badge")).toBeInTheDocument();
  });

  it.each([
    ["without moving, at the current progress", null, 50_000],
    ["after a drag, at the last dragged value", "120000", 120_000],
  ])("a cancelled pointer seeks %s", (_, dragged, target) => {
    loaded();
    showBar();
    fireEvent.pointerDown(seek(), { button: 0, pointerId: 1 });
    expect(actions.beginScrub).toHaveBeenCalledTimes(1);
    if (dragged) fireEvent.change(seek(), { target: { value: dragged } });
    fireEvent.pointerCancel(seek());
    expect(actions.endScrub).toHaveBeenCalledExactlyOnceWith(target);
    fireEvent.blur(seek());
    expect(actions.endScrub).toHaveBeenCalledTimes(1);
  });

  it("ends a scrub at the store's progress when the track changes mid-drag", () => {
    loaded();
    showBar();
    fireEvent.pointerDown(seek(), { button: 0, pointerId: 1 });
    fireEvent.change(seek(), { target: { value: "150000" } });
    act(() => loaded({ nowPlaying: track("t2"), progress: 1_000 }));
    expect(actions.endScrub).toHaveBeenCalledExactlyOnceWith(1_000);
    expect(seek()).toHaveValue("1000");
    fireEvent.pointerUp(seek());
    expect(actions.endScrub).toHaveBeenCalledTimes(1);
  });

  it("shows the spinner only once a load has lasted 300 ms", () => {
    vi.useFakeTimers();
    loaded({ isPlaying: true, status: "loading" });
    showBar();
    const button = screen.getByRole("button", { name: "Pause" });
    expect(button).toHaveAttribute("aria-busy", "true");
    act(() => void vi.advanceTimersByTime(spinnerDelayMs - 1));
    act(() => loaded({ isPlaying: true, status: "playing" }));
    act(() => void vi.advanceTimersByTime(spinnerDelayMs));
    expect(screen.queryByRole("progressbar", { name: "Loading" })).toBeNull();

    act(() => loaded({ isPlaying: true, status: "stalled" }));
    act(() => void vi.advanceTimersByTime(spinnerDelayMs));
    expect(within(button).getByRole("progressbar", { name: "Loading" })).toBeInTheDocument();
  });

  it("opens the full-screen view from its empty area, not from its controls", () => {
    loaded();
    showBar();
    fireEvent.click(screen.getByRole("button", { name: "Queue" }));
    fireEvent.click(screen.getByRole("link", { name: "Song t1" }));
    fireEvent.click(seek());
    expect(actions.toggleFullScreen).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("contentinfo", { name: "Playback controls" }));
    expect(actions.toggleFullScreen).toHaveBeenCalledTimes(1);
  });

  it("explains a rate limit with its wait, and dismissing clears the error", () => {
    loaded({ error: playbackError("rate_limited", "t1", 30) });
    showBar();
    const banner = screen.getByRole("status");
    expect(banner).toHaveTextContent("30s");
    fireEvent.click(within(banner).getByRole("button", { name: "Dismiss" }));
    expect(usePlayerStore.getState().error).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
