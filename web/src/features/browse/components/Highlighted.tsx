import { highlightParts } from "../quickSearch";

/** The text with the parts equal to a typed word in bold. */
export function Highlighted({ text, typed }: { text: string; typed: string }) {
  return (
    <>
      {highlightParts(text, typed).map((part, index) =>
        part.match ? (
          <strong key={index} className="font-bold text-textBase">
            {part.text}
          </strong>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </>
  );
}
