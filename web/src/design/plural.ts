import { formatCount } from "./formatCount";

/** "1 song", "2 songs": a count in the user's locale with its noun in the matching number. */
export function countNoun(count: number, singular: string, plural = `${singular}s`): string {
  return `${formatCount(count)} ${count === 1 ? singular : plural}`;
}
