// The genre catalogue: the genres a listener can pick, each with the slug of its page.

export const onboardingGenres = [
  "Pop",
  "Hip-Hop",
  "Rock",
  "Indie",
  "Electronic",
  "R&B",
  "Bollywood",
  "Punjabi",
  "Classical",
  "Jazz",
  "Metal",
  "Lo-Fi",
  "Devotional",
  "Folk",
  "Ghazal",
  "Soundtrack",
  "K-Pop",
  "Afrobeats",
  "Reggaeton",
  "Ambient",
] as const;

/** "R&B" → "rnb", "Hip-Hop" → "hip-hop". */
export function genreSlug(name: string): string {
  return name
    .toLowerCase()
    .replace(/&/g, "n")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export const genreCatalog: readonly { name: string; slug: string }[] = onboardingGenres.map((name) => ({ name, slug: genreSlug(name) }));

/** The playback context id of a genre. */
export const genreKey = (slug: string) => `genre:${slug}`;
