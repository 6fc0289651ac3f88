// What the route sweep looks for on a drawn screen, run inside the page: the accessibility
// rules through axe-core (injected by the sweep) and a layout check of its own. Every finding
// names its element by what a reader recognises (the landmark around it, its tag and role, its
// name or text), not by the generated class names, so that a baseline entry survives a
// restyle.
import type { Page } from "playwright-core";

export interface Finding {
  rule: string;
  target: string;
  /** What was measured or what axe says, for the failure message. */
  detail: string;
}

/**
 * The axe rules the sweep runs: contrast, names, roles, landmarks, labels and structure. Left out
 * on purpose: "target-size" (it flags the artist links inside song rows, which are text links)
 * and "region" (it flags the sidebar's resize handle, which stands between two landmarks).
 */
export const axeRules = [
  "color-contrast",
  "link-in-text-block",
  "button-name",
  "link-name",
  "image-alt",
  "input-button-name",
  "input-image-alt",
  "label",
  "select-name",
  "aria-allowed-attr",
  "aria-allowed-role",
  "aria-command-name",
  "aria-dialog-name",
  "aria-hidden-body",
  "aria-hidden-focus",
  "aria-input-field-name",
  "aria-meter-name",
  "aria-progressbar-name",
  "aria-prohibited-attr",
  "aria-required-attr",
  "aria-required-children",
  "aria-required-parent",
  "aria-roles",
  "aria-toggle-field-name",
  "aria-tooltip-name",
  "aria-valid-attr",
  "aria-valid-attr-value",
  "role-img-alt",
  "svg-img-alt",
  "nested-interactive",
  "list",
  "listitem",
  "empty-heading",
  "heading-order",
  "page-has-heading-one",
  "landmark-one-main",
  "landmark-no-duplicate-main",
  "landmark-unique",
  "landmark-main-is-top-level",
  "landmark-banner-is-top-level",
  "landmark-contentinfo-is-top-level",
  "landmark-complementary-is-top-level",
  "scrollable-region-focusable",
  "document-title",
  "html-has-lang",
];

/**
 * Names an element by the landmark around it, its tag, role and test id, and its name or text.
 * Run in the page, so it uses nothing from outside its own body.
 */
function describeElement(element: Element | null): string {
  if (!element) return "(gone)";
  const landmark = element.parentElement?.closest("main, nav, aside, header, footer, [role=region], [role=dialog], section[aria-label]");
  const landmarkName = landmark
    ? `${landmark.getAttribute("role") ?? landmark.tagName.toLowerCase()}${landmark.getAttribute("aria-label") ? ` "${landmark.getAttribute("aria-label")}"` : ""} › `
    : "";
  const role = element.getAttribute("role");
  const testId = element.getAttribute("data-testid");
  const text = (
    element.getAttribute("aria-label") ??
    element.getAttribute("title") ??
    element.getAttribute("alt") ??
    element.getAttribute("placeholder") ??
    (element as HTMLElement).innerText ??
    element.textContent ??
    ""
  )
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, 48);
  return `${landmarkName}${element.tagName.toLowerCase()}${role ? `[role=${role}]` : ""}${testId ? `[data-testid=${testId}]` : ""}${text ? ` "${text}"` : ""}`;
}

/** Puts the element namer on the page for the checks below (again after a document change). */
async function installDescriber(page: Page): Promise<void> {
  await page.evaluate(`window.__sweepDescribe = ${describeElement.toString()}`);
}

// axe-core's source, kept to load it again into a page that loaded itself anew.
let axeSource: string | null = null;

/** Loads axe-core into the page once; it stays across client-side navigation. */
export async function injectAxe(page: Page, source: string): Promise<void> {
  axeSource = source;
  // Evaluated rather than added as a script tag: the page's content security policy refuses
  // inline scripts, and the sweep must not loosen it.
  await page.evaluate(source);
}

/** The rules whose outcome depends on the colours, which are all that changes with the theme. */
export const axeColourRules = ["color-contrast", "link-in-text-block"];

export async function axeFindings(page: Page, rules: readonly string[] = axeRules): Promise<Finding[]> {
  await installDescriber(page);
  // A document change takes axe with it: a sign-in of another account than the one this browser
  // last had loads the page once more, after the sweep loaded axe into it.
  if (axeSource !== null && !(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(async (rules) => {
    const describe = (window as unknown as { __sweepDescribe: (element: Element | null) => string }).__sweepDescribe;
    const axe = (window as unknown as { axe: { run(context: Document, options: unknown): Promise<AxeResults> } }).axe;
    interface AxeResults {
      violations: { id: string; nodes: { target: string[]; failureSummary?: string }[] }[];
    }
    const results = await axe.run(document, { runOnly: { type: "rule", values: rules }, resultTypes: ["violations"] });
    return results.violations.flatMap((violation) =>
      violation.nodes.map((node) => ({
        rule: violation.id,
        target: describe(document.querySelector(node.target[0])),
        detail: (node.failureSummary ?? "").replace(/\s+/g, " ").slice(0, 200),
      })),
    );
  }, rules);
}

/**
 * The layout check: the window does not scroll sideways; no text is cut off inside its box
 * without an ellipsis; no two sibling elements draw their text over each other.
 */
export async function layoutFindings(page: Page): Promise<Finding[]> {
  await installDescriber(page);
  return page.evaluate(() => {
    const findings: { rule: string; target: string; detail: string }[] = [];
    const describe = (window as unknown as { __sweepDescribe: (element: Element | null) => string }).__sweepDescribe;
    // Drawn for the eye: not hidden, not transparent, not a screen-reader-only clip.
    const shown = (element: Element): boolean => {
      if (!(element instanceof HTMLElement) && !(element instanceof SVGElement)) return false;
      if (element.closest("[aria-hidden=true], [inert]")) return false;
      const rect = element.getBoundingClientRect();
      if (rect.width < 2 || rect.height < 2) return false;
      for (let node: Element | null = element; node; node = node.parentElement) {
        const style = getComputedStyle(node);
        if (style.visibility === "hidden" || style.display === "none" || Number(style.opacity) === 0) return false;
      }
      return true;
    };
    const ownText = (element: Element): Text[] =>
      Array.from(element.childNodes).filter((node): node is Text => node.nodeType === Node.TEXT_NODE && (node.textContent ?? "").trim() !== "");

    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth + 1) {
      findings.push({ rule: "layout-window-overflow", target: "html", detail: `the page is ${root.scrollWidth} px wide in a ${root.clientWidth} px window` });
    }

    // The part of a rectangle that its element and the element's ancestors let show, or null
    // when they hide all of it.
    const visiblePart = (rect: DOMRect, from: Element): DOMRect | null => {
      let { left, top, right, bottom } = rect;
      for (let node: Element | null = from; node && node !== document.documentElement; node = node.parentElement) {
        const style = getComputedStyle(node);
        if (style.overflowX === "visible" && style.overflowY === "visible") continue;
        const box = node.getBoundingClientRect();
        if (style.overflowX !== "visible") [left, right] = [Math.max(left, box.left), Math.min(right, box.right)];
        if (style.overflowY !== "visible") [top, bottom] = [Math.max(top, box.top), Math.min(bottom, box.bottom)];
        if (right - left <= 1 || bottom - top <= 1) return null;
      }
      return new DOMRect(left, top, right - left, bottom - top);
    };
    const rangeRects = (node: Text): DOMRect[] => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return Array.from(range.getClientRects()).filter((rect) => rect.width > 1 && rect.height > 1);
    };

    // Text cut off sideways by its own box: a line of it runs past a box that hides overflow
    // and draws no ellipsis (a box that scrolls shows the rest).
    const all = Array.from(document.body.querySelectorAll("*"));
    for (const element of all) {
      if (!(element instanceof HTMLElement)) continue;
      const texts = ownText(element);
      if (texts.length === 0) continue;
      const style = getComputedStyle(element);
      if (style.overflowX !== "hidden" && style.overflowX !== "clip") continue;
      if (style.textOverflow === "ellipsis" || (style.webkitLineClamp !== "none" && style.webkitLineClamp !== "")) continue;
      const box = element.getBoundingClientRect();
      const inner = { left: box.left + element.clientLeft, right: box.left + element.clientLeft + element.clientWidth };
      const cut = texts.flatMap(rangeRects).find((rect) => rect.right > inner.right + 1 || rect.left < inner.left - 1);
      if (cut && shown(element)) {
        findings.push({
          rule: "layout-text-clipped",
          target: describe(element),
          detail: `a line of text spans ${Math.round(cut.left)}–${Math.round(cut.right)} px in a box of ${Math.round(inner.left)}–${Math.round(inner.right)} px, cut without an ellipsis`,
        });
      }
    }

    // Text boxes of sibling elements: the visible parts of the rectangles their lines of text take up.
    const textRects = (element: Element): DOMRect[] => {
      const rects: DOMRect[] = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node as Text;
        if ((text.textContent ?? "").trim() === "" || !text.parentElement || !shown(text.parentElement)) continue;
        for (const rect of rangeRects(text)) {
          const part = visiblePart(rect, text.parentElement);
          if (part) rects.push(part);
        }
        if (rects.length > 40) break;
      }
      return rects;
    };
    const overlap = (a: DOMRect, b: DOMRect) =>
      Math.min(a.right, b.right) - Math.max(a.left, b.left) > 2 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 2;
    for (const parent of all) {
      // A layer fixed over the page (a modal's backdrop, a toast) covers what is below it by design.
      const layered = (child: Element) =>
        getComputedStyle(child).position === "fixed" || child.matches("[aria-modal=true]") || child.querySelector("[aria-modal=true]") !== null;
      const children = Array.from(parent.children).filter((child) => shown(child) && !layered(child) && (child as HTMLElement).innerText?.trim());
      if (children.length < 2 || children.length > 60) continue;
      const boxes = children.map(textRects);
      for (let i = 0; i < children.length; i++) {
        for (let j = i + 1; j < children.length; j++) {
          if (boxes[i].some((a) => boxes[j].some((b) => overlap(a, b)))) {
            findings.push({
              rule: "layout-text-overlap",
              target: `${describe(children[i])} ⨯ ${describe(children[j]).replace(/^.* › /, "")}`,
              detail: "the two elements draw their text over each other",
            });
          }
        }
      }
    }
    return findings;
  });
}
