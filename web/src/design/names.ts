// A name the service let through blank (only spaces, or nothing) would leave a nameless link,
// an empty side bar row or a header without a title: every screen shows the same word instead.
// Characters that draw nothing (zero-width spaces and joiners, direction marks, fillers) count
// as blank too: a name of them alone looks no different from an empty one.
export const untitledName = "Untitled";

const drawsNothing = /^[\p{White_Space}\p{Default_Ignorable_Code_Point}]*$/u;

export function shownName(name: string | null | undefined): string {
  return typeof name === "string" && !drawsNothing.test(name) ? name : untitledName;
}

/**
 * A name set inside a sentence of plain text (a toast): as shown, between the Unicode isolates
 * FSI and PDI, so that a right-to-left name keeps its own direction and its punctuation without
 * reordering the words around it, as `dir="auto"` does for a name in an element of its own.
 */
export function nameInSentence(name: string | null | undefined): string {
  return `\u2068${shownName(name)}\u2069`;
}
