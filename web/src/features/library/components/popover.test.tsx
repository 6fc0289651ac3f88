import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { MenuButton, Popover, popoverItemIndex, popoverPlace } from "./CreateMenu";

function SortMenu({ chosen }: { chosen: string[] }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover label="Sort and view" open={open} onToggle={() => setOpen(!open)} onClose={() => setOpen(false)} trigger="Sort">
      <MenuButton label="Recents" checked onSelect={() => chosen.push("recents")} />
      <MenuButton label="Alphabetical" checked={false} onSelect={() => chosen.push("alphabetical")} />
      <MenuButton
        label="Close after"
        onSelect={() => {
          chosen.push("close");
          setOpen(false);
        }}
      />
    </Popover>
  );
}

describe("library popover menus by keyboard", () => {
  it.each([
    { key: "ArrowDown", from: -1, to: 0 },
    { key: "ArrowDown", from: 2, to: 0 },
    { key: "ArrowUp", from: -1, to: 2 },
    { key: "ArrowUp", from: 0, to: 2 },
    { key: "Home", from: 1, to: 0 },
    { key: "End", from: 0, to: 2 },
    { key: "Tab", from: 0, to: null },
  ])("$key from $from of 3 → $to", ({ key, from, to }) => {
    expect(popoverItemIndex(key, from, 3)).toBe(to);
  });

  it("moves through the items by arrows, gives the focus back to the button on Escape and after a choice that closes it", async () => {
    const user = userEvent.setup();
    const chosen: string[] = [];
    render(<SortMenu chosen={chosen} />);
    const button = screen.getByRole("button", { name: "Sort and view" });
    await user.tab();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("menu", { name: "Sort and view" })).toBeInTheDocument();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("menuitemradio", { name: "Recents" })).toHaveFocus();
    await user.keyboard("{ArrowUp}");
    expect(screen.getByRole("menuitem", { name: "Close after" })).toHaveFocus();
    await user.keyboard("{Home}{ArrowDown}{Enter}");
    expect(chosen).toEqual(["alphabetical"]);
    expect(screen.getByRole("menuitemradio", { name: "Alphabetical" })).toHaveFocus();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(button).toHaveFocus();

    await user.keyboard("{Enter}{End}{Enter}");
    expect(chosen).toEqual(["alphabetical", "close"]);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(button).toHaveFocus();
  });

  it("takes a pointer choice from its list, drawn outside the panel that holds its button, and closes on a press elsewhere", async () => {
    const user = userEvent.setup();
    const chosen: string[] = [];
    const { container } = render(<SortMenu chosen={chosen} />);
    await user.click(screen.getByRole("button", { name: "Sort and view" }));
    const menu = screen.getByRole("menu", { name: "Sort and view" });
    expect(container.contains(menu)).toBe(false);
    await user.click(screen.getByRole("menuitemradio", { name: "Alphabetical" }));
    expect(chosen).toEqual(["alphabetical"]);
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await user.click(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("where a library menu stands", () => {
  const viewport = { width: 940, height: 600 };
  it.each([
    { what: "below the button, at its start", anchor: { left: 100, right: 140, bottom: 200 }, align: "start", left: 100, top: 204, maxHeight: 388 },
    { what: "at its end", anchor: { left: 140, right: 270, bottom: 200 }, align: "end", left: 62, top: 204, maxHeight: 388 },
    { what: "kept off the left edge", anchor: { left: 110, right: 150, bottom: 100 }, align: "end", left: 8, top: 104, maxHeight: 488 },
    { what: "kept off the right edge", anchor: { left: 900, right: 930, bottom: 100 }, align: "start", left: 724, top: 104, maxHeight: 488 },
    { what: "scrolling in at least 120 px near the bottom", anchor: { left: 10, right: 50, bottom: 560 }, align: "start", left: 10, top: 564, maxHeight: 120 },
  ] as const)("$what", ({ anchor, align, left, top, maxHeight }) => {
    expect(popoverPlace(anchor, 208, align, viewport)).toEqual({ left, top, maxHeight });
  });
});
