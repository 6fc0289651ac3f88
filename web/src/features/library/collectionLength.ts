import { countNoun } from "@/design";

/**
 * How long a list of songs plays, for a collection's header: seconds alone under a minute
 * ("44 sec"), minutes and seconds under an hour ("23 min 41 sec"), else hours and minutes.
 */
export function totalDurationText(ms: number): string {
  const seconds = Number.isFinite(ms) && ms > 0 ? Math.round(ms / 1000) : 0;
  if (seconds < 60) return `${seconds} sec`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return seconds % 60 === 0 ? `${minutes} min` : `${minutes} min ${seconds % 60} sec`;
  const hours = Math.floor(minutes / 60);
  return minutes % 60 === 0 ? `${hours} hr` : `${hours} hr ${minutes % 60} min`;
}

/** "8 songs, 23 min 41 sec": the count and the playing time as one entry of a header's meta line. */
export function collectionLengthText(count: number, ms: number): string {
  return count === 0 ? countNoun(0, "song") : `${countNoun(count, "song")}, ${totalDurationText(ms)}`;
}
