import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearArtworkColorCache, useArtworkColor } from "./useArtworkColor";

vi.mock("./artworkColor", () => ({ colorOfImage: (image: { src: string }) => (image.src.includes("grey") ? null : "hsl(10 50% 30%)") }));

// Stands in for the browser's image: records every load and lets the test finish them.
const loads: FakeImage[] = [];
class FakeImage {
  crossOrigin = "";
  decoding = "";
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  #src = "";
  get src() {
    return this.#src;
  }
  set src(value: string) {
    this.#src = value;
    loads.push(this);
  }
}

function Probe({ url, id }: { url: string | null; id: string }) {
  return <span data-testid={id}>{useArtworkColor(url) ?? "none"}</span>;
}

describe("useArtworkColor", () => {
  beforeEach(() => {
    loads.length = 0;
    clearArtworkColorCache();
    vi.stubGlobal("Image", FakeImage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it("loads an artwork anonymously once per component until its colour is known, then never again", async () => {
    const { rerender } = render(
      <>
        <Probe id="a" url="https://cdn.example/vivid.jpg" />
        <Probe id="b" url="https://cdn.example/vivid.jpg" />
      </>,
    );
    expect(loads).toHaveLength(2);
    expect(loads.every((image) => image.crossOrigin === "anonymous")).toBe(true);
    expect(screen.getByTestId("a")).toHaveTextContent("none");

    await act(async () => loads.forEach((image) => image.onload?.()));
    expect(screen.getByTestId("a")).toHaveTextContent("hsl(10 50% 30%)");

    rerender(
      <>
        <Probe id="a" url="https://cdn.example/vivid.jpg" />
        <Probe id="c" url="https://cdn.example/vivid.jpg" />
      </>,
    );
    expect(screen.getByTestId("c")).toHaveTextContent("hsl(10 50% 30%)");
    expect(loads).toHaveLength(2);
  });

  it("remembers a failure as no colour, and gives none without a URL", async () => {
    render(<Probe id="a" url="https://cdn.example/broken.jpg" />);
    await act(async () => loads[0]?.onerror?.());
    render(<Probe id="b" url="https://cdn.example/broken.jpg" />);
    render(<Probe id="c" url={null} />);
    expect(screen.getByTestId("b")).toHaveTextContent("none");
    expect(screen.getByTestId("c")).toHaveTextContent("none");
    expect(loads).toHaveLength(1);
  });

  it("keeps a late result but does not return it for a URL no longer shown", async () => {
    const { rerender } = render(<Probe id="a" url="https://cdn.example/first.jpg" />);
    rerender(<Probe id="a" url="https://cdn.example/grey.jpg" />);
    await act(async () => loads[0]?.onload?.());
    expect(screen.getByTestId("a")).toHaveTextContent("none");
    rerender(<Probe id="a" url="https://cdn.example/first.jpg" />);
    expect(screen.getByTestId("a")).toHaveTextContent("hsl(10 50% 30%)");
    expect(loads).toHaveLength(2);
  });
});
