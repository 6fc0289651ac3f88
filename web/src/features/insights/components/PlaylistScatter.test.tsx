import { render } from "@testing-library/react";
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { dnaTrack } from "@/testing/insightsFixtures";
import { PlaylistScatter } from "./PlaylistScatter";

describe("the playlist map's spin", () => {
  it.each([
    ["spins while nothing asks for less motion", false, true],
    ["stands still for a reader who asked for less motion", true, false],
  ])("%s", (_, reduce, spinning) => {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: reduce && query.includes("prefers-reduced-motion"),
      addEventListener() {},
      removeEventListener() {},
    }));
    const frames = new Map<number, FrameRequestCallback>();
    let next = 1;
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
      frames.set(next, callback);
      return next++;
    });
    vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
    const tracks = Array.from({ length: 4 }, (_, i) => dnaTrack(i));
    render(<PlaylistScatter tracks={tracks} visible={new Set([0, 1, 2, 3])} selected={null} onSelect={() => {}} />);
    // The first drawing is asked for either way; a spin asks for every frame after it.
    for (let at = 16; at <= 64; at += 16) {
      act(() => {
        const callbacks = [...frames.values()];
        frames.clear();
        callbacks.forEach((callback) => callback(at));
      });
    }
    expect(frames.size > 0).toBe(spinning);
  });
});
