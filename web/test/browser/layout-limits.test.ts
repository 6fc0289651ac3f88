// The signed-in layout at its limits: the smallest window with a side panel open, and what
// hostile or unlucky content (very long words, very long messages) does to the boxes around it.
// jsdom has no layout, so these run in Chromium against the test service.
import type { Page } from "playwright-core";
import { PNG } from "pngjs";
import { afterEach, describe, expect, it } from "vitest";
import { signedInReplies, pageWithServicePerFile } from "./chromium";

const world = pageWithServicePerFile();
// An open sidebar: its 280 px minimum, less the rounding of the panel group's percentages.
const openSidebar = 260;

async function widths(page: Page) {
  return page.evaluate(() => {
    const width = (selector: string) => document.querySelector(selector)?.getBoundingClientRect().width ?? 0;
    return { sidebar: width("[data-sidebar-mode]"), main: width('[data-testid="main-scroll"]') };
  });
}

describe("the smallest window with a side panel", () => {
  it.each([
    { panel: "Queue", label: "Queue" },
    { panel: "Now Playing View", label: "Now Playing View" },
  ])("folds the sidebar to its rail while the $panel panel is open, and back after", async ({ panel, label }) => {
    const { page, problems } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await page.getByTestId("library-sidebar").waitFor();
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);

    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(() => page.getByRole("complementary", { name: label }).isVisible()).toBe(true);
    // The rail, not a sidebar squeezed below the width its names need.
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    await expect.poll(async () => (await widths(page)).main).toBeGreaterThanOrEqual(440);
    // Every picture of the rail round or square as in the open sidebar, none pushed into a
    // sideways scroll by the rail's scroll bar.
    await expect
      .poll(() =>
        page.evaluate(() => {
          const list = document.querySelector('nav[aria-label="Your Library"] a[aria-label]')?.closest(".overflow-y-auto");
          const pictures = Array.from(document.querySelectorAll('nav[aria-label="Your Library"] a[aria-label] > :first-child')).map((picture) => {
            const box = picture.getBoundingClientRect();
            return `${Math.round(box.width)}x${Math.round(box.height)}${list && box.right > list.getBoundingClientRect().left + list.clientWidth + 0.5 ? " cut" : ""}`;
          });
          // A sideways scroll bar takes its height from the list's box.
          return { pictures: [...new Set(pictures)], sidewaysBar: list instanceof HTMLElement ? list.offsetHeight - list.clientHeight : null };
        }),
      )
      .toEqual({ pictures: ["48x48"], sidewaysBar: 0 });

    // Opening the library from the rail gives the panel's room back to it.
    await page.getByRole("button", { name: "Open Your Library" }).click();
    await expect.poll(() => page.getByRole("complementary", { name: label }).count()).toBe(0);
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);

    // Closing the panel unfolds a sidebar that the panel folded.
    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    await page.getByRole("button", { name: panel, exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("keeps the sidebar open beside a panel on a wide window", async () => {
    const { page } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 1920, height: 1080 });
    await page.getByTestId("library-sidebar").waitFor();
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await expect.poll(() => page.getByRole("complementary", { name: "Queue" }).isVisible()).toBe(true);
    await page.waitForTimeout(400);
    expect((await widths(page)).sidebar).toBeGreaterThanOrEqual(openSidebar);
    await page.close();
  });
});

describe("content that does not fit", () => {
  afterEach(async () => {
    await fetch(`${world.service.url}/__test/reset`, { method: "POST" });
  });

  // "Night Drive", the listener's own public playlist.
  const nightDrive = "00000010-0000-4000-8000-000000000002";
  const longWord = "Supercalifragilisticexpialidocious".repeat(2);

  async function renamePlaylist(token: string, change: { name?: string; description?: string }) {
    const answer = await fetch(`${world.service.url}/api/v1/playlists/${nightDrive}`, {
      method: "PATCH",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify(change),
    });
    expect(answer.ok).toBe(true);
  }

  /** How far any element of the main area reaches past the area's right edge, in pixels. */
  const overflowPastMain = (page: Page) =>
    page.evaluate(() => {
      const main = document.querySelector('[data-testid="main-scroll"]')!;
      const edge = main.getBoundingClientRect().right;
      let worst = 0;
      for (const element of Array.from(main.querySelectorAll("h1, h2, p, a, button, span"))) {
        worst = Math.max(worst, element.getBoundingClientRect().right - edge);
      }
      return Math.max(worst, main.scrollWidth - main.clientWidth);
    });

  it.each([
    { name: "a playlist's title and description", route: `/playlist/${nightDrive}`, change: { name: longWord, description: longWord }, shown: (page: Page) => page.getByRole("heading", { level: 1 }) },
    { name: "search's top result", route: `/search?q=${longWord.slice(0, 20)}`, change: { name: longWord }, shown: (page: Page) => page.getByRole("region", { name: "Top result" }) },
  ])("keeps a long unbroken word in $name inside the window", async ({ route, change, shown }) => {
    const replies = await signedInReplies(world.service.url);
    await renamePlaylist((replies.auth_access_token as { value: string }).value, change);
    const { page } = await world.session.open(route, replies);
    await page.setViewportSize({ width: 940, height: 600 });
    await shown(page).waitFor();
    await expect.poll(() => page.getByText(longWord).first().isVisible()).toBe(true);
    expect(await overflowPastMain(page)).toBeLessThanOrEqual(1);
    await page.close();
  });

  // 120 characters, the longest name the service keeps, in words as a listener writes them.
  const longName = Array.from({ length: 12 }, (_, i) => `Wordy${i}xyz`).join(" ").padEnd(120, "!").slice(0, 120);

  it.each([
    { width: 940, height: 600 },
    { width: 1920, height: 1080 },
  ])("keeps the play button and the first song on screen under a 120-character name at $width×$height", async ({ width, height }) => {
    const replies = await signedInReplies(world.service.url);
    await renamePlaylist((replies.auth_access_token as { value: string }).value, { name: longName });
    const { page } = await world.session.open(`/playlist/${nightDrive}`, replies);
    await page.setViewportSize({ width, height });
    const title = page.getByRole("heading", { level: 1 });
    await expect.poll(() => title.textContent()).toBe(longName);
    // Three lines at most, cut with an ellipsis, the whole name in its tooltip.
    const lines = await title.evaluate((heading) => {
      const text = heading.querySelector("button") ?? heading;
      return text.getBoundingClientRect().height / parseFloat(getComputedStyle(text).lineHeight);
    });
    expect(lines).toBeLessThanOrEqual(3.2);
    expect(await title.locator("[title]").or(title.and(page.locator("[title]"))).first().getAttribute("title")).toBe(longName);
    const play = (await page.getByRole("button", { name: `Play ${longName}`, exact: true }).boundingBox())!;
    expect(play.y + play.height).toBeLessThanOrEqual(height);
    const firstSong = (await page.getByRole("grid").getByRole("row").nth(1).boundingBox())!;
    expect(firstSong.y).toBeLessThan(height);
    await page.screenshot({ path: `${process.env.TMPDIR ?? "/tmp"}/tarvello-long-name-${width}.png` });
    await page.close();
  });

  it("gives a right-to-left name its own direction in the header, the cards and the side bar", async () => {
    // Hebrew with points (combining marks) and a closing "!", which belongs at the name's left end.
    const rtlName = "שָׁלוֹם עוֹלָם וְעוֹד מִלִּים אֲרֻכּוֹת מְאוֹד מְאוֹד!";
    const replies = await signedInReplies(world.service.url);
    await renamePlaylist((replies.auth_access_token as { value: string }).value, { name: rtlName });
    const { page } = await world.session.open(`/playlist/${nightDrive}`, replies);
    await page.setViewportSize({ width: 940, height: 600 });
    await expect.poll(() => page.getByRole("heading", { level: 1 }).textContent()).toBe(rtlName);
    const shown = page.getByText(rtlName, { exact: true });
    await expect.poll(() => shown.count()).toBeGreaterThanOrEqual(2);
    // Where each copy draws the "!" and the first word's first letter: the "!" left of it, and
    // the first letter inside the box that clips the name (a cut takes the name's end).
    const placements = await shown.evaluateAll((elements) =>
      elements.map((element) => {
        const text = Array.from(element.childNodes).find((node) => node.nodeType === Node.TEXT_NODE)!;
        const at = (index: number) => {
          const range = document.createRange();
          range.setStart(text, index);
          range.setEnd(text, index + 1);
          return range.getBoundingClientRect();
        };
        const bang = at(text.textContent!.length - 1);
        const first = at(0);
        let clip: Element = element;
        while (clip.parentElement && getComputedStyle(clip).overflowX === "visible") clip = clip.parentElement;
        const box = clip.getBoundingClientRect();
        return { bangLeftOfFirst: bang.right <= first.left + 0.5, firstInside: first.left >= box.left - 0.5 && first.right <= box.right + 0.5 };
      }),
    );
    expect(placements).toEqual(placements.map(() => ({ bangLeftOfFirst: true, firstInside: true })));
    await page.close();
  });

  it("draws a playlist with a blank name as tall as its neighbours, named as in the side bar", async () => {
    const replies = await signedInReplies(world.service.url);
    const { page } = await world.session.open("/home", replies);
    // The service refuses to store a blank name, so the answer is changed on its way, as a
    // faulty service would send it.
    await page.route("**/api/v1/library**", async (route) => {
      const answer = await route.fetch();
      const body = (await answer.json()) as { playlists?: { id: string; name: string }[] };
      for (const playlist of body.playlists ?? []) if (playlist.id === nightDrive) playlist.name = "   ";
      await route.fulfill({ response: answer, json: body });
    });
    await page.goto(`${world.session.url}/library`);
    await page.setViewportSize({ width: 1280, height: 820 });
    const cards = page.getByRole("region", { name: "Playlists" }).getByRole("listitem");
    await expect.poll(() => cards.getByText("Untitled", { exact: true }).count()).toBe(1);
    // The side bar names it alike, not with an empty row.
    await expect.poll(() => page.getByTestId("library-sidebar").getByText("Untitled", { exact: true }).count()).toBe(1);
    const heights = await cards.evaluateAll((items) => items.map((item) => Math.round(item.getBoundingClientRect().height)));
    expect(heights.length).toBeGreaterThan(1);
    expect(new Set(heights).size).toBe(1);
    await page.close();
  });

  it("keeps a toast with a very long message inside the window, its close button in reach", async () => {
    const { page } = await world.session.open("/home", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await page.getByTestId("library-sidebar").waitFor();
    // Set in the store with no timer: an error toast goes by itself after five seconds, which a
    // loaded machine can spend before the close button is reached.
    await page.evaluate((message) => {
      const ui = (window as unknown as { __tarvelloUI: { setState(state: object): void } }).__tarvelloUI;
      ui.setState({ toast: { id: 1_000, message, variant: "error" } });
    }, "The service could not finish that change. ".repeat(60));
    const toast = page.getByRole("alert");
    // Its entrance over.
    await expect.poll(() => toast.evaluate((element) => getComputedStyle(element).opacity)).toBe("1");
    const box = (await toast.boundingBox())!;
    expect(box.y).toBeGreaterThanOrEqual(0);
    expect(box.y + box.height).toBeLessThanOrEqual(600);
    await page.getByRole("button", { name: "Dismiss notification" }).click();
    await expect.poll(() => toast.count()).toBe(0);
    await page.close();
  });
});

describe("what an entity header's colour wash reaches", () => {
  it.each([
    { name: "a playlist", route: "/playlist/00000010-0000-4000-8000-000000000001", button: "Play Morning Focus" },
    { name: "Liked Songs", route: "/liked", button: "Play Liked Songs" },
    { name: "an album", route: "/album/alb-02", button: "Play Harbor Lights" },
  ])("leaves the play button of $name in its own colour", async ({ route, button }) => {
    const { page } = await world.session.open(route, await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    const play = page.getByRole("button", { name: button, exact: true });
    await expect.poll(() => play.isEnabled()).toBe(true);
    await page.waitForTimeout(500);
    const box = (await play.boundingBox())!;
    // A spot inside the round button, clear of its icon.
    const shot = await page.screenshot({ clip: { x: box.x + box.width / 2 - 1, y: box.y + 6, width: 2, height: 2 } });
    const { data } = PNG.sync.read(shot);
    const drawn = [data[0]!, data[1]!, data[2]!];
    const painted = await play.evaluate((element) => getComputedStyle(element).backgroundColor.match(/\d+/g)!.slice(0, 3).map(Number));
    for (let channel = 0; channel < 3; channel += 1) expect(Math.abs(drawn[channel]! - painted[channel]!)).toBeLessThanOrEqual(12);
    await page.close();
  });
});

describe("an entity header's meta line beside a side panel at the smallest window", () => {
  // Each line of the meta line, by its first visible character: a separator ("•") never leads
  // a line, and the entries after the first on a line keep theirs. A character counts as seen
  // when it lies inside the nearest box that clips sideways.
  const metaLines = (page: Page) =>
    page.getByTestId("entity-meta").evaluate((meta) => {
      let clip: Element | null = meta;
      while (clip && getComputedStyle(clip).overflowX === "visible") clip = clip.parentElement;
      const left = (clip ?? meta).getBoundingClientRect().left - 0.5;
      const seen: { top: number; char: string }[] = [];
      const walker = document.createTreeWalker(meta, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent ?? "";
        for (let i = 0; i < text.length; i += 1) {
          if (!text[i]!.trim()) continue;
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const box = range.getBoundingClientRect();
          if (box.width > 0 && box.left >= left) seen.push({ top: Math.round(box.top), char: text[i]! });
        }
      }
      const lines = new Map<number, string>();
      for (const { top, char } of seen) {
        const line = [...lines.keys()].find((known) => Math.abs(known - top) < 6) ?? top;
        lines.set(line, (lines.get(line) ?? "") + char);
      }
      return [...lines.values()];
    });

  it.each([
    { name: "a playlist", route: "/playlist/00000010-0000-4000-8000-000000000001", play: "Play Morning Focus" },
    { name: "an album", route: "/album/alb-02", play: "Play Harbor Lights" },
  ])("starts no line of $name's meta with a separator", async ({ route, play }) => {
    const { page } = await world.session.open(route, await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await expect.poll(() => page.getByRole("button", { name: play, exact: true }).isEnabled()).toBe(true);
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    const beside = await metaLines(page);
    // Wide enough for one line: a separator between each two entries.
    await page.getByTestId("entity-meta").evaluate((meta) => ((meta as HTMLElement).style.minWidth = "40rem"));
    const wide = await metaLines(page);
    expect(wide, "separators between the entries of a line").toEqual([wide[0]]);
    expect(wide[0]!.split("•").length).toBeGreaterThan(1);
    // Narrow, so that it wraps after every entry, as with a long owner or title.
    await page.getByTestId("entity-meta").evaluate((meta) => Object.assign((meta as HTMLElement).style, { minWidth: "", maxWidth: "9rem" }));
    const narrow = await metaLines(page);
    expect(narrow.length).toBeGreaterThan(1);
    for (const line of [...beside, ...wide, ...narrow]) expect(line.startsWith("•"), JSON.stringify({ beside, wide, narrow })).toBe(false);
    await page.close();
  });
});

describe("the text of an entity header over its colour wash", () => {
  const luminance = ([r, g, b]: number[]) =>
    [r!, g!, b!].map((c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4)).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i]!, 0);
  const contrast = (a: number[], b: number[]) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi! + 0.05) / (lo! + 0.05);
  };

  // Small text of the header against the wash painted just right of it: a dark wash under the
  // light theme's dark text read at 3:1, the verified badge's light blue on a pastel at 2:1.
  const cases = [
    { what: "the meta line", route: "/playlist/00000010-0000-4000-8000-000000000001", play: "Play Morning Focus", text: (page: Page) => page.getByTestId("entity-meta").locator(":scope > *").last() },
    { what: "the verified badge", route: "/artist/art-2", play: "Play Neon Harbor", text: (page: Page) => page.getByText("Verified Artist", { exact: true }) },
  ];
  it.each(
    cases.flatMap((entry) =>
      (["light", "dark"] as const).flatMap((theme) => [{ ...entry, theme, width: 940, height: 600 }, { ...entry, theme, width: 1920, height: 1080 }]),
    ),
  )("keeps $what readable on its wash ($theme, $width×$height)", async ({ route, play, text, theme, width, height }) => {
    // The account's appearance answered in the theme of the case (newer than any kept copy).
    const inTheme = async (tab: Page) => {
      await tab.route("**/api/v1/account/personalization", (reply) =>
        reply.request().method() === "GET"
          ? reply.fulfill({ json: { audioEffects: null, appearance: { value: { mode: theme }, updatedAt: Date.now() + 86_400_000 } } })
          : reply.fulfill({ json: { updatedAt: Date.now() } }),
      );
    };
    const { page } = await world.session.open(route, await signedInReplies(world.service.url), inTheme);
    await page.setViewportSize({ width, height });
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    await expect.poll(() => page.getByRole("button", { name: play, exact: true }).isEnabled()).toBe(true);
    // The tint read from the artwork, and the theme's colours settled.
    await expect.poll(() => page.getByTestId("header-tint").getAttribute("data-tint")).toMatch(/^#/);
    await page.waitForTimeout(600);
    const spot = await text(page).evaluate((element) => {
      const box = element.getBoundingClientRect();
      // The colour as painted (Tailwind's colours are oklch): through a one-pixel canvas.
      const context = document.createElement("canvas").getContext("2d")!;
      context.fillStyle = getComputedStyle(element).color;
      context.fillRect(0, 0, 1, 1);
      return { x: box.right + 10, y: box.top + box.height / 2, color: [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)] };
    });
    const { data } = PNG.sync.read(await page.screenshot({ clip: { x: spot.x, y: spot.y - 1, width: 2, height: 2 } }));
    const ground = [data[0]!, data[1]!, data[2]!];
    expect(contrast(spot.color, ground), JSON.stringify({ text: spot.color, ground })).toBeGreaterThanOrEqual(4.5);
    await page.close();
  });
});

describe("a scrolled song list", () => {
  it("keeps each column's label on one line beside a side panel at the smallest window", async () => {
    const { page } = await world.session.open("/playlist/00000010-0000-4000-8000-000000000001", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await page.getByRole("columnheader", { name: "Date added" }).waitFor();
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await expect.poll(async () => (await widths(page)).sidebar).toBe(72);
    const lines = () =>
      page.getByRole("columnheader").evaluateAll((cells) =>
        cells.map((cell) => `${cell.textContent}: ${Math.round(cell.getBoundingClientRect().height / parseFloat(getComputedStyle(cell).lineHeight))}`),
      );
    await expect.poll(lines).toEqual(["#: 1", "Title: 1", "Album: 1", "Date added: 1", ": 1"]);
    await page.close();
  });

  it.each(["dark", "light"] as const)("hides the rows under its column header rather than showing them through it (%s)", async (theme) => {
    const { page } = await world.session.open("/playlist/00000010-0000-4000-8000-000000000002", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    await page.evaluate((mode) => document.documentElement.setAttribute("data-theme", mode), theme);
    // The desktop's web view runs without accelerated compositing and draws no backdrop blur.
    await page.addStyleTag({ content: "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }" });
    const header = page.getByRole("columnheader", { name: "Title" }).locator("xpath=..");
    await page.getByRole("row", { name: /Overdrive/ }).first().waitFor();
    const main = page.getByTestId("main-scroll");
    const rowTop = await page.getByRole("row", { name: /Overdrive/ }).first().evaluate((row) => row.getBoundingClientRect().top);
    const mainTop = await main.evaluate((element) => element.getBoundingClientRect().top);
    // Scroll so that the first row's picture runs under the stuck header.
    await main.evaluate((element, by) => element.scrollBy({ top: by }), rowTop - mainTop + 10);
    await page.waitForTimeout(300);
    const box = (await header.boundingBox())!;
    expect(box.y).toBeLessThanOrEqual(mainTop + 2);
    // Across the artwork column (x of the row's picture), in the padding under the labels, the header
    // looks the same as at its empty left end.
    const art = (await page.getByRole("row", { name: /Overdrive/ }).first().locator("img").first().boundingBox())!;
    const strip = await page.screenshot({ clip: { x: art.x, y: box.y + box.height - 5, width: art.width, height: 2 } });
    const { data } = PNG.sync.read(strip);
    const gap = await page.screenshot({ clip: { x: box.x + 2, y: box.y + box.height - 5, width: 2, height: 2 } });
    const plain = PNG.sync.read(gap).data;
    for (let i = 0; i < data.length; i += 4) {
      for (let channel = 0; channel < 3; channel += 1) expect(Math.abs(data[i + channel]! - plain[channel]!)).toBeLessThanOrEqual(6);
    }
    await page.close();
  });
});

describe("labels laid over charts at the smallest window", () => {
  const overlaps = (a: { x: number; y: number; width: number; height: number }, b: { x: number; y: number; width: number; height: number }) =>
    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  it("keeps Music DNA's controls off its genre legend", async () => {
    const { page } = await world.session.open("/dna", await signedInReplies(world.service.url));
    await page.setViewportSize({ width: 940, height: 600 });
    const legend = page.getByRole("list", { name: "Genres" }).getByRole("listitem");
    await expect.poll(() => legend.count()).toBeGreaterThan(3);
    const chips = await legend.evaluateAll((items) => items.map((item) => item.getBoundingClientRect().toJSON() as DOMRect));
    for (const control of [page.getByText("Turn slowly"), page.getByRole("button", { name: "Reset the view" })]) {
      const box = (await control.boundingBox())!;
      for (const chip of chips) expect(overlaps(box, chip)).toBe(false);
    }
    await page.close();
  });

  it("keeps the capsule chart's caption off its scale labels", async () => {
    const replies = await signedInReplies(world.service.url);
    const token = (replies.auth_access_token as { value: string }).value;
    const listed = await fetch(`${world.service.url}/api/v1/capsule/months`, { headers: { authorization: `Bearer ${token}` } });
    const month = ((await listed.json()) as { currentPeriodKey: string }).currentPeriodKey;
    // Ready the current month so that its chart is drawn.
    await fetch(`${world.service.url}/__test/month-ready`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ month }) });
    const { page } = await world.session.open(`/capsule/${month}/time-listened`, replies);
    await page.setViewportSize({ width: 940, height: 600 });
    const caption = page.getByText(/^Daily average:/);
    await caption.waitFor();
    const box = (await caption.boundingBox())!;
    const labels = await page.locator("figure .absolute.border-t").evaluateAll((lines) => lines.map((line) => line.getBoundingClientRect().toJSON() as DOMRect));
    expect(labels.length).toBeGreaterThan(0);
    for (const label of labels) expect(overlaps(box, label)).toBe(false);
    await page.close();
  });
});
