// Counts shown to the user (monthly listeners, minutes), grouped as the user's language writes
// them. A system without a language setting reports "C" or "POSIX", which number formatting
// takes as a locale with no grouping at all ("455000"); such tags are passed over.

const fallbackLocale = "en-US";
const formats = new Map<string, Intl.NumberFormat>();

function isPosixTag(tag: string): boolean {
  return /^(c|posix)([._@-]|$)/i.test(tag) || /-u-va-posix$/i.test(tag);
}

/** The first of the user's languages that number formatting knows, else US English. */
export function countLocale(languages: readonly string[]): string {
  for (const tag of languages) {
    if (!tag || isPosixTag(tag)) continue;
    try {
      const [supported] = Intl.NumberFormat.supportedLocalesOf(tag);
      if (supported) return supported;
    } catch {
      // A malformed tag: try the next one.
    }
  }
  return fallbackLocale;
}

function userLanguages(): readonly string[] {
  if (typeof navigator === "undefined") return [];
  return navigator.languages?.length ? navigator.languages : [navigator.language];
}

/** A whole number in the user's locale: 455000 reads "455,000" in English. */
export function formatCount(value: number, languages: readonly string[] = userLanguages()): string {
  const locale = countLocale(languages);
  let format = formats.get(locale);
  if (!format) {
    format = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
    formats.set(locale, format);
  }
  return format.format(value);
}
