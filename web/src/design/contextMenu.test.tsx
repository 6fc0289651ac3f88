import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import userEvent from "@testing-library/user-event";
import { ContextMenu, useContextMenu, type ContextMenuItem, type ContextMenuState } from "./contextMenu";

const viewport = { width: 1000, height: 700 };
const renderedHeight = 180;

beforeEach(() => {
  vi.spyOn(window, "innerWidth", "get").mockReturnValue(viewport.width);
  vi.spyOn(window, "innerHeight", "get").mockReturnValue(viewport.height);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.getAttribute("role") === "menu" ? renderedHeight : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

function menuItems(select: (id: string) => void): ContextMenuItem[] {
  return [
    {
      id: "add",
      label: "Add to playlist",
      subItems: [
        { id: "new", label: "+ New playlist", onSelect: () => select("new") },
        { id: "p1", label: "Morning Run", onSelect: () => select("p1") },
      ],
    },
    { id: "queue", label: "Add to queue", onSelect: () => select("queue") },
    { id: "sep", label: "", separator: true },
    { id: "off", label: "Go to album", disabled: true, onSelect: () => select("off") },
    { id: "last", label: "Copy link", onSelect: () => select("last") },
  ];
}

function open(x: number, y: number, items?: ContextMenuItem[]) {
  const chosen: string[] = [];
  const onClose = vi.fn();
  const state: ContextMenuState = { x, y, items: items ?? menuItems((id) => chosen.push(id)) };
  const view = render(<ContextMenu state={state} onClose={onClose} />);
  return { chosen, onClose, view };
}

const menus = () => screen.queryAllByRole("menu");
const activeLabel = (menu: HTMLElement) => menu.querySelector("[data-active]")?.textContent;
const key = (name: string) => fireEvent.keyDown(window, { key: name });
const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe("context menu placement", () => {
  it.each([
    { name: "bottom right corner", x: 995, y: 695, left: 1000 - 224 - 8, top: 700 - renderedHeight - 8 },
    { name: "top left corner", x: 0, y: 2, left: 8, top: 8 },
    { name: "middle", x: 300, y: 200, left: 300, top: 200 },
  ])("keeps a menu opened at the $name 8 px inside the window", ({ x, y, left, top }) => {
    open(x, y);
    const [menu] = menus();
    expect(menu?.style.left).toBe(`${left}px`);
    expect(menu?.style.top).toBe(`${top}px`);
    expect(menu?.style.width).toBe("224px");
  });

  it.each([
    { name: "to the right when there is room", x: 1000 - 448, subLeft: 552 + 220 },
    { name: "to the left within 448 px of the right edge", x: 1000 - 447, subLeft: 553 - 220 },
  ])("opens the sub-menu $name", ({ x, subLeft }) => {
    open(x, 100);
    const sub = menus()[1];
    expect(sub?.style.left).toBe(`${subLeft}px`);
    expect(sub?.style.top).toBe("100px");
  });

  it.each([
    { name: "2,000 playlists", width: 1000, height: 700, x: 300, y: 100, count: 2000, left: 520, top: 8 },
    { name: "a few playlists opened low", width: 1000, height: 700, x: 300, y: 690, count: 12, left: 520, top: 700 - 8 - (12 * 36 + 12) },
    { name: "a window narrower than two menus", width: 400, height: 700, x: 100, y: 100, count: 3, left: 8, top: 100 },
    { name: "a window only as wide as one menu", width: 240, height: 300, x: 0, y: 0, count: 50, left: 16, top: 8 },
    { name: "a window with more room right of the menu than left", width: 420, height: 700, x: 40, y: 100, count: 3, left: 420 - 224, top: 100 },
  ])("keeps the sub-menu of $name inside the window, scrolling what does not fit", ({ width, height, x, y, count, left, top }) => {
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(width);
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(height);
    const subItems = Array.from({ length: count }, (_, i) => ({ id: `p${i}`, label: `Playlist ${i}` }));
    render(<ContextMenu state={{ x, y, items: [{ id: "add", label: "Add to playlist", subItems }] }} onClose={() => {}} />);
    const sub = menus()[1]!;
    expect(sub.style.left).toBe(`${left}px`);
    expect(sub.style.top).toBe(`${top}px`);
    expect(sub.style.maxHeight).toBe(`${height - 16}px`);
    expect(getComputedStyle(sub).overflowY === "auto" || sub.className.includes("overflow-y-auto")).toBe(true);
  });
});

describe("context menu keys", () => {
  it("moves with wrap-around over separators and disabled items", () => {
    open(10, 10);
    const main = () => menus()[0] as HTMLElement;
    expect(activeLabel(main())).toBe("Add to playlist");
    key("ArrowUp");
    expect(activeLabel(main())).toBe("Copy link");
    key("ArrowDown");
    key("ArrowDown");
    expect(activeLabel(main())).toBe("Add to queue");
    key("ArrowDown");
    key("ArrowDown");
    // The disabled item is active but shows no highlight.
    expect(main().querySelectorAll("[data-active]")).toHaveLength(1);
    key("Enter");
    key("ArrowDown");
    key("Enter");
  });

  it("reaches and runs the rest of the menu while the first item has a sub-menu, and Escape closes", () => {
    const { chosen, onClose } = open(10, 10);
    expect(menus()).toHaveLength(2);
    key("ArrowDown");
    expect(activeLabel(menus()[0] as HTMLElement)).toBe("Add to queue");
    key("ArrowUp");
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
    key("ArrowDown");
    key("Enter");
    expect(chosen).toEqual(["queue"]);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("hands the keys to the sub-menu on Enter or Right and takes them back on Left or Escape", () => {
    const { chosen, onClose } = open(10, 10);
    const sub = () => menus()[1] as HTMLElement;

    key("ArrowRight");
    key("ArrowDown");
    expect(activeLabel(sub())).toBe("Morning Run");
    key("ArrowDown");
    expect(activeLabel(sub())).toBe("+ New playlist");
    key("ArrowLeft");
    // Back in the main menu: Down leaves the item with the sub-menu.
    key("ArrowDown");
    expect(activeLabel(menus()[0] as HTMLElement)).toBe("Add to queue");
    key("ArrowUp");

    key("Enter");
    key("ArrowUp");
    key("Escape");
    expect(onClose).not.toHaveBeenCalled();
    expect(chosen).toEqual([]);
    key("Enter");
    key("ArrowUp");
    key("Enter");
    expect(chosen).toEqual(["p1"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("draws only the entries in view of a sub-menu of 2,000 playlists, and reaches the last by keyboard", async () => {
    // jsdom neither lays out nor scrolls: a scroll here moves the offset and says so, as a browser's does.
    const offsets = new WeakMap<Element, number>();
    vi.spyOn(Element.prototype, "scrollTop", "get").mockImplementation(function (this: Element) {
      return offsets.get(this) ?? 0;
    });
    const scrollTo = vi.fn(function (this: Element, options?: ScrollToOptions | number) {
      offsets.set(this, typeof options === "object" ? (options.top ?? 0) : 0);
      this.dispatchEvent(new Event("scroll"));
    });
    Object.defineProperty(Element.prototype, "scrollTo", { value: scrollTo, configurable: true, writable: true });
    const scrollsItself = (element: Element) => element.getAttribute("role") === "menu";
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockImplementation(function (this: Element) {
      return scrollsItself(this) ? 2000 * 36 + 12 : 0;
    });
    vi.spyOn(Element.prototype, "clientHeight", "get").mockImplementation(function (this: Element) {
      return scrollsItself(this) ? viewport.height - 16 : 0;
    });
    const chosen: string[] = [];
    const subItems = Array.from({ length: 2000 }, (_, i) => ({ id: `p${i}`, label: `Playlist ${i}`, onSelect: () => chosen.push(`p${i}`) }));
    open(10, 10, [{ id: "add", label: "Add to playlist", subItems }]);
    const sub = () => menus()[1] as HTMLElement;
    const drawn = () => sub().querySelectorAll("[role='menuitem']").length;
    // The tallest menu (the window less 16 px) holds 19 entries; a few more either side are drawn.
    expect(drawn()).toBeGreaterThan(0);
    expect(drawn()).toBeLessThan(40);
    fireEvent.mouseEnter(screen.getByRole("menuitem", { name: "Playlist 3" }));
    expect(activeLabel(sub())).toBe("Playlist 3");
    expect(drawn()).toBeLessThan(40);

    key("ArrowUp");
    key("ArrowUp");
    key("ArrowUp");
    key("ArrowUp");
    // From the first entry up to the last, which is drawn and has the focus.
    await vi.waitFor(() => expect(screen.getByRole("menuitem", { name: "Playlist 1999" })).toHaveFocus());
    expect(activeLabel(sub())).toBe("Playlist 1999");
    expect(drawn()).toBeLessThan(40);
    key("Enter");
    expect(chosen).toEqual(["p1999"]);
  });

  it("runs an item by click but not one with sub-items; a sub-item click runs it", () => {
    const { chosen, onClose } = open(10, 10);
    fireEvent.click(screen.getByRole("menuitem", { name: "Add to playlist" }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("menuitem", { name: "Morning Run" }));
    expect(chosen).toEqual(["p1"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("does nothing for a disabled item", () => {
    const { chosen, onClose } = open(10, 10);
    fireEvent.click(screen.getByRole("menuitem", { name: "Go to album" }));
    expect(chosen).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("context menu focus", () => {
  // A "more" button that opens the menu, as the screens have them.
  function MoreButton({ items }: { items: ContextMenuItem[] }) {
    const menu = useContextMenu();
    return (
      <>
        <button type="button" onClick={(event) => menu.open(event, items)}>
          More options
        </button>
        <ContextMenu state={menu.state} onClose={menu.close} />
      </>
    );
  }

  it("moves into the menu with the active item and back to the button on Escape or a choice, before the choice runs", async () => {
    const user = userEvent.setup();
    const focusedWhenRun: (Element | null)[] = [];
    render(<MoreButton items={menuItems(() => focusedWhenRun.push(document.activeElement))} />);
    const button = screen.getByRole("button", { name: "More options" });
    await user.tab();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("menuitem", { name: "Add to playlist" })).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("menuitem", { name: "Add to queue" })).toHaveFocus();
    await user.keyboard("{ArrowUp}{ArrowRight}");
    expect(screen.getByRole("menuitem", { name: "+ New playlist" })).toHaveFocus();
    await user.keyboard("{ArrowLeft}");
    expect(screen.getByRole("menuitem", { name: "Add to playlist" })).toHaveFocus();
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(button).toHaveFocus();

    await user.keyboard("{Enter}{ArrowDown}{Enter}");
    expect(focusedWhenRun).toEqual([button]);
    await vi.waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(button).toHaveFocus();
  });

  it("gives the focus back when the menu goes with it on a scroll", async () => {
    const user = userEvent.setup();
    render(<MoreButton items={menuItems(() => {})} />);
    await user.click(screen.getByRole("button", { name: "More options" }));
    expect(screen.getByRole("menuitem", { name: "Add to playlist" })).toHaveFocus();
    await nextFrame();
    act(() => {
      fireEvent.scroll(document.body);
    });
    await vi.waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(screen.getByRole("button", { name: "More options" })).toHaveFocus();
  });
});

describe("context menu closing", () => {
  it.each([
    { name: "a press outside", act: () => fireEvent.pointerDown(document.body) },
    { name: "a resize", act: () => fireEvent(window, new Event("resize")) },
    { name: "a scroll anywhere", act: () => fireEvent.scroll(document.body) },
    {
      name: "a scroll of the page after one of the sub-menu",
      act: () => {
        fireEvent.scroll(screen.getAllByRole("menu")[1]!);
        fireEvent.scroll(document.body);
      },
    },
  ])("closes on $name, and not on a press inside", async ({ act: happen }) => {
    const { onClose } = open(10, 10);
    await nextFrame();
    fireEvent.pointerDown(screen.getByRole("menuitem", { name: "Add to queue" }));
    fireEvent.pointerDown(screen.getByRole("menuitem", { name: "Morning Run" }));
    expect(onClose).not.toHaveBeenCalled();
    happen();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open for a scroll made before it opened and told in the frame after", async () => {
    const { onClose } = open(10, 10);
    // The page brought the button into view, then the menu opened; the scroll is told now.
    fireEvent.scroll(document.body);
    await nextFrame();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.scroll(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("listens only while open", () => {
    const onClose = vi.fn();
    const { rerender } = render(<ContextMenu state={{ x: 1, y: 1, items: menuItems(() => {}) }} onClose={onClose} />);
    rerender(<ContextMenu state={null} onClose={onClose} />);
    act(() => {
      key("Escape");
    });
    expect(onClose).not.toHaveBeenCalled();
  });
});
