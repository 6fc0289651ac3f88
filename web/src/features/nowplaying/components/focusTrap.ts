// Keyboard focus inside a modal layer.
const focusableSelector = 'button:not([disabled]), a[href], input:not([disabled]):not([type="hidden"]), [tabindex="0"]';

/** The elements Tab can reach inside `root`, in document order; hidden ones have no boxes and do not count. */
export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(focusableSelector)].filter((element) => element.getClientRects().length > 0);
}

/** Moves the focus round inside `root` for Tab and Shift+Tab; answers whether it did. */
export function trapTab(event: KeyboardEvent, root: HTMLElement): boolean {
  const items = focusableIn(root);
  if (items.length === 0) return false;
  const first = items[0]!;
  const last = items[items.length - 1]!;
  const active = document.activeElement;
  const inside = active instanceof HTMLElement && root.contains(active);
  if (event.shiftKey && (active === first || active === root || !inside)) {
    last.focus();
    return true;
  }
  if (!event.shiftKey && (active === last || !inside)) {
    first.focus();
    return true;
  }
  return false;
}

const layerSelector = "[role='menu'], [aria-modal='true'], [role='alertdialog']";

/**
 * Whether a menu or a modal dialog stands over `root` from outside it: menus and dialogs are
 * drawn at the end of the document (a queue row's menu, the shortcuts dialog), and the one on
 * top owns Escape and Tab, not the layer under it.
 */
export function layerAbove(root: HTMLElement): boolean {
  return [...document.querySelectorAll(layerSelector)].some((layer) => layer !== root && !root.contains(layer) && !layer.contains(root));
}
