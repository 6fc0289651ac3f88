/**
 * Copies text: through the asynchronous clipboard when the browser offers it, else (or when
 * it refuses, as WebKitGTK may without a user gesture it trusts) through a selected, off-screen
 * text area and the copy command, putting the listener's own selection back after. Never throws.
 */
export async function copyToClipboard(text: string): Promise<boolean> {
  if (typeof navigator !== "undefined" && navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (error) {
      console.warn("Clipboard API failed, falling back", error);
    }
  }
  return copyWithSelection(text);
}

function copyWithSelection(text: string): boolean {
  // The text area takes the focus to be selected; without this it would leave the focus on the
  // page body when it goes, and a keyboard user would start again from the top.
  const focused = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
  const selection = document.getSelection();
  const previous = selection ? Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i)) : [];
  let area: HTMLTextAreaElement | null = null;
  try {
    area = document.createElement("textarea");
    area.value = text;
    area.readOnly = true;
    Object.assign(area.style, { position: "fixed", top: "-1000px", left: "0", opacity: "0" });
    document.body.appendChild(area);
    area.focus();
    area.select();
    area.setSelectionRange(0, text.length);
    return document.execCommand("copy");
  } catch (error) {
    console.error("Fallback copy failed", error);
    return false;
  } finally {
    area?.remove();
    if (focused?.isConnected) focused.focus({ preventScroll: true });
    if (selection) {
      selection.removeAllRanges();
      for (const range of previous) selection.addRange(range);
    }
  }
}
