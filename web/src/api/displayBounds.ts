// What a screen draws of an answer is bounded, whatever the answer holds. A text past any real
// one is cut here, once, as it enters the page: a title of a megabyte, drawn in a shelf's
// heading, in every card's hidden label and in its buttons' names, held the page for seconds.

/** The longest text drawn as a name, title or line of an answer; far past any real one. */
export const displayTextMax = 300;

/** The text, or its first `max` − 1 characters and "…"; a character of two UTF-16 units is never split. */
export function clampText(text: string, max = displayTextMax): string {
  if (text.length <= max) return text;
  let end = max - 1;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}

export const clampNullableText = (text: string | null): string | null => (text === null ? null : clampText(text));
