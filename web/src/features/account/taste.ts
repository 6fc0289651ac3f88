// Taste constants shared by onboarding and the Taste tab.

export const onboardingMinGenres = 3;
export const onboardingMinLanguages = 1;
export const onboardingMinArtists = 3;
export const onboardingMaxPerKind = 12;
export const onboardingStepCount = 3;

export const artistSearchDebounceMs = 300;
export const artistSearchMinLength = 2;

/** Genres the Taste tab offers when the onboarding options give none. */
export const fallbackTasteGenres: readonly string[] = [
  "Pop", "Hip-Hop", "R&B", "Rock", "Electronic", "Indie", "Classical", "Jazz", "K-Pop", "Bollywood", "Punjabi",
  "Lo-Fi", "Ambient", "Metal", "Country", "Folk", "Latin", "Reggaeton", "Afrobeat", "Dancehall", "House", "Techno",
  "Alternative", "Soul", "Blues", "Reggae", "Punk", "Disco", "Funk", "Acoustic",
];

/** Toggles an item in a list of choices: removed when chosen, appended unless the list is full. */
export function toggleChoice<T>(list: readonly T[], item: T, same: (a: T, b: T) => boolean = Object.is): T[] {
  if (list.some((entry) => same(entry, item))) return list.filter((entry) => !same(entry, item));
  if (list.length >= onboardingMaxPerKind) return [...list];
  return [...list, item];
}
