import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class values (clsx rules) and lets the later of two conflicting utilities win. */
export function cn(...values: ClassValue[]): string {
  return twMerge(clsx(values));
}
