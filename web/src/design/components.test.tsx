import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { CollectionArtwork } from "./CollectionArtwork";
import { BrandLockup, FooterLockup } from "./Img";
import { RouteTableProvider, routeTableOf } from "./routeTable";
import { MediaCard } from "./MediaCard";
import { Modal } from "./Modal";
import { QueryView, refreshFailedMessage } from "./QueryView";
import { useAppNavigate } from "./navigation";
import { Switch } from "./Switch";
import { Tooltip } from "./Tooltip";

describe("Modal", () => {
  function Host() {
    const [open, setOpen] = useState(true);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          reopen
        </button>
        <Modal isOpen={open} onClose={() => setOpen(false)} title="Rename playlist">
          <p>body</p>
        </Modal>
      </>
    );
  }

  // The dialog leaves with an exit animation; on a busy machine that takes a while.
  const gone = () => waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), { timeout: 10_000 });

  it("locks the page's scrolling while open and lets Escape, the close button and the backdrop close it", { timeout: 40_000 }, async () => {
    render(<Host />);
    expect(document.body.style.overflow).toBe("hidden");
    expect(screen.getByRole("dialog", { name: "Rename playlist" })).toBeInTheDocument();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(document.body.style.overflow).toBe("unset");
    await gone();

    for (const close of [() => fireEvent.click(screen.getByRole("button", { name: "Close" })), () => fireEvent.click(screen.getByTestId("modal-backdrop"))]) {
      fireEvent.click(screen.getByRole("button", { name: "reopen" }));
      expect(document.body.style.overflow).toBe("hidden");
      close();
      expect(document.body.style.overflow).toBe("unset");
      await gone();
    }
  });

  it("releases the lock when unmounted open, and listens for Escape only while open", () => {
    const onClose = vi.fn();
    const { unmount, rerender } = render(<Modal isOpen={false} onClose={onClose} />);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    rerender(<Modal isOpen onClose={onClose} />);
    expect(document.body.style.overflow).toBe("hidden");
    unmount();
    expect(document.body.style.overflow).toBe("unset");
  });
});

describe("Switch", () => {
  it.each([
    { checked: false, disabled: false, calls: [[true]] },
    { checked: true, disabled: false, calls: [[false]] },
    { checked: true, disabled: true, calls: [] },
  ])("checked $checked, disabled $disabled: a click reports $calls", ({ checked, disabled, calls }) => {
    const onCheckedChange = vi.fn();
    render(<Switch checked={checked} disabled={disabled} onCheckedChange={onCheckedChange} aria-label="Crossfade" />);
    const toggle = screen.getByRole("switch", { name: "Crossfade" });
    expect(toggle).toHaveAttribute("aria-checked", String(checked));
    expect(toggle).toHaveAttribute("type", "button");
    fireEvent.click(toggle);
    expect(onCheckedChange.mock.calls).toEqual(calls);
  });
});

describe("CollectionArtwork", () => {
  const images = (container: HTMLElement) => Array.from(container.querySelectorAll("img")).map((img) => img.getAttribute("src"));

  it("shows the artwork, then the mosaic once it fails, then the icon", () => {
    const { container, rerender } = render(<CollectionArtwork artworkUrl="data:main" first4Artworks={["data:a", "data:b", "data:c"]} />);
    expect(images(container)).toEqual(["data:main"]);
    fireEvent.error(container.querySelector("img") as HTMLImageElement);
    expect(images(container)).toEqual(["data:a", "data:b", "data:c"]);

    rerender(<CollectionArtwork artworkUrl="data:main" first4Artworks={[]} />);
    expect(images(container)).toEqual([]);
    expect(container.querySelector("svg")).not.toBeNull();
  });

  it("tries a failed artwork again only after another one has failed", () => {
    const { container, rerender } = render(<CollectionArtwork artworkUrl="data:one" />);
    fireEvent.error(container.querySelector("img") as HTMLImageElement);
    rerender(<CollectionArtwork artworkUrl="data:two" />);
    expect(images(container)).toEqual(["data:two"]);
    rerender(<CollectionArtwork artworkUrl="data:one" />);
    expect(images(container)).toEqual([]);
    rerender(<CollectionArtwork artworkUrl="data:two" />);
    fireEvent.error(container.querySelector("img") as HTMLImageElement);
    rerender(<CollectionArtwork artworkUrl="data:one" />);
    expect(images(container)).toEqual(["data:one"]);
  });

  it.each([
    { count: 1, cells: 1 },
    { count: 2, cells: 2 },
    { count: 4, cells: 4 },
    { count: 6, cells: 4 },
  ])("lays $count artworks out in $cells cells", ({ count, cells }) => {
    const urls = Array.from({ length: count }, (_, i) => `data:${i}`);
    const { container } = render(<CollectionArtwork first4Artworks={urls} />);
    expect(images(container)).toEqual(urls.slice(0, cells));
  });
});

describe("MediaCard", () => {
  const card = (props: Partial<Parameters<typeof MediaCard>[0]>) =>
    render(
      <RouteTableProvider value={routeTableOf([{ path: "/album/:id", Screen: () => null, access: "signedIn" }])}>
        <MemoryRouter>
          <MediaCard href="/album/a%2Fb" title="AC/DC Live" subtitle="" {...props} />
        </MemoryRouter>
      </RouteTableProvider>,
    );

  it("has no play button without a play action", () => {
    card({});
    expect(screen.queryByRole("button", { name: "Play AC/DC Live" })).toBeNull();
    expect(screen.getByRole("link", { name: "AC/DC Live" })).toHaveAttribute("href", "/album/a%2Fb");
  });

  it("plays from its button without following the link, and always shows the button when active", () => {
    const onPlay = vi.fn();
    card({ onPlay, isActive: true });
    const play = screen.getByRole("button", { name: "Play AC/DC Live" });
    expect(play.className).toContain("opacity-100");
    fireEvent.click(play);
    expect(onPlay).toHaveBeenCalledTimes(1);
  });

  it("keeps its height with an empty subtitle", () => {
    const { container } = card({});
    expect(container.querySelector("p")?.textContent).toBe("\u00a0");
  });
});

describe("Tooltip", () => {
  it("follows its trigger as a tooltip that keyboard focus also reveals", () => {
    render(
      <Tooltip content="Shuffle">
        <button type="button">s</button>
      </Tooltip>,
    );
    const tip = screen.getByRole("tooltip");
    expect(tip).toHaveTextContent("Shuffle");
    expect(tip.className).toContain("group-has-[:focus-visible]/tooltip:opacity-100");
  });
});

describe("useAppNavigate", () => {
  it("refetches the queries on screen and leaves inactive ones alone", async () => {
    const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity } } });
    const onScreen = vi.fn(async () => "a");
    const offScreen = vi.fn(async () => "b");
    await client.prefetchQuery({ queryKey: ["off"], queryFn: offScreen });
    let navigate: ReturnType<typeof useAppNavigate> | undefined;
    function Screen() {
      useQuery({ queryKey: ["on"], queryFn: onScreen });
      navigate = useAppNavigate();
      return null;
    }
    const { rerender } = render(
      <QueryClientProvider client={client}>
        <MemoryRouter>
          <Screen />
        </MemoryRouter>
      </QueryClientProvider>,
    );
    await waitFor(() => expect(onScreen).toHaveBeenCalledTimes(1));
    const first = navigate;
    rerender(
      <QueryClientProvider client={client}>
        <MemoryRouter>
          <Screen />
        </MemoryRouter>
      </QueryClientProvider>,
    );
    expect(navigate).toBe(first);

    act(() => navigate?.refresh());
    await waitFor(() => expect(onScreen).toHaveBeenCalledTimes(2));
    expect(offScreen).toHaveBeenCalledTimes(1);
    expect(client.getQueryState(["off"])?.isInvalidated).toBe(false);
  });
});

describe("the logos", () => {
  it.each([
    { name: "stacked", element: <BrandLockup height={132} /> },
    { name: "footer", element: <FooterLockup /> },
  ])("the $name logo is named Tarvello and loads no image file", ({ element }) => {
    const { container } = render(element);
    expect(screen.getByRole("img", { name: "Tarvello" })).toBeInTheDocument();
    expect(container.querySelector("img")).toBeNull();
  });

  it("gives two logos on one page gradients of their own", () => {
    const { container } = render(
      <>
        <BrandLockup height={80} />
        <FooterLockup />
      </>,
    );
    const ids = [...container.querySelectorAll("linearGradient")].map((gradient) => gradient.id);
    expect(new Set(ids).size).toBe(2);
    for (const id of ids) expect(container.querySelector(`rect[fill="url(#${id})"]`)).not.toBeNull();
  });
});

describe("QueryView's error panel", () => {
  const homeRoutes = routeTableOf([{ path: "/home", Screen: () => null, access: "signedIn" }]);
  it.each([
    { name: "a missing album", error: Object.assign(new Error("The album was not found."), { code: "not_found", httpStatus: 404 }), home: true },
    { name: "a 404 without a code", error: Object.assign(new Error("Gone."), { code: "http_error", httpStatus: 404 }), home: true },
    { name: "a server fault", error: Object.assign(new Error("Something went wrong."), { code: "internal_error", httpStatus: 500 }), home: false },
    { name: "a lost connection", error: new Error("Connection lost."), home: false },
  ])("offers retry, and a way home only where retrying cannot help, for $name", ({ error, home }) => {
    render(
      <RouteTableProvider value={homeRoutes}>
        <MemoryRouter>
          <QueryView isLoading={false} error={error} onRetry={() => undefined}>
            <p>content</p>
          </QueryView>
        </MemoryRouter>
      </RouteTableProvider>,
    );
    expect(screen.getByText(error.message)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Try again" })).toBeInTheDocument();
    const link = screen.queryByRole("link", { name: "Go to Home" });
    expect(link?.getAttribute("href") ?? null).toBe(home ? "/home" : null);
  });
});

describe("QueryView after a failed refresh", () => {
  const homeRoutes = routeTableOf([{ path: "/home", Screen: () => null, access: "signedIn" }]);
  const serverFault = Object.assign(new Error("Something went wrong."), { code: "internal_error", httpStatus: 500 });
  const gone = Object.assign(new Error("The playlist was not found."), { code: "not_found", httpStatus: 404 });
  it.each([
    { name: "content read before and a server fault", hasData: true, error: serverFault, content: true, notice: true, panel: false },
    { name: "content read before and a lost connection", hasData: true, error: new Error("Connection lost."), content: true, notice: true, panel: false },
    { name: "content read before that is gone now", hasData: true, error: gone, content: false, notice: false, panel: true },
    { name: "nothing read before", hasData: false, error: serverFault, content: false, notice: false, panel: true },
    { name: "a refresh that worked", hasData: true, error: null, content: true, notice: false, panel: false },
  ])("with $name", ({ hasData, error, content, notice, panel }) => {
    const retry = vi.fn();
    render(
      <RouteTableProvider value={homeRoutes}>
        <MemoryRouter>
          <QueryView isLoading={false} error={error} hasData={hasData} onRetry={retry}>
            <p>content</p>
          </QueryView>
        </MemoryRouter>
      </RouteTableProvider>,
    );
    expect(screen.queryByText("content") !== null).toBe(content);
    expect(screen.queryByText(refreshFailedMessage) !== null).toBe(notice);
    expect(error !== null && screen.queryByText(error.message) !== null).toBe(panel);
    if (notice) {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
      expect(retry).toHaveBeenCalledOnce();
    }
  });
});
