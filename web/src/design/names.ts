// A name the service let through blank (only spaces, or nothing) would leave a nameless link,
// an empty side bar row or a header without a title: every screen shows the same word instead.
export const untitledName = "Untitled";

export function shownName(name: string | null | undefined): string {
  return typeof name === "string" && name.trim() !== "" ? name : untitledName;
}
