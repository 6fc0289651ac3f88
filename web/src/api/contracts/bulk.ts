import { z } from "zod";

// Long lists (a playlist of ten thousand songs) are checked in bulk: each entry's schema is
// turned once into a plain function that checks an entry and copies it as Zod would (known
// keys only), without Zod's bookkeeping for every value. An entry the quick check refuses is
// checked again by Zod itself, which decides and words the error, so a bad entry is reported
// exactly as before. A schema with parts the quick check does not know (transforms, defaults,
// refinements) is left to Zod whole.

/** What the quick check returns for a value it refuses. */
const refused: unique symbol = Symbol("refused");
type QuickCheck = (value: unknown) => unknown;

function stringCheck(def: z.ZodStringDef): QuickCheck | null {
  let min = 0;
  let max = Infinity;
  for (const check of def.checks) {
    if (check.kind === "min") min = Math.max(min, check.value);
    else if (check.kind === "max") max = Math.min(max, check.value);
    else return null;
  }
  // Zod counts a string's length in UTF-16 units, as .length does.
  return (value) => (typeof value === "string" && value.length >= min && value.length <= max ? value : refused);
}

function numberCheck(def: z.ZodNumberDef): QuickCheck | null {
  let integer = false;
  let min = -Infinity;
  let minInclusive = true;
  let max = Infinity;
  let maxInclusive = true;
  for (const check of def.checks) {
    if (check.kind === "int") integer = true;
    else if (check.kind === "min") [min, minInclusive] = [check.value, check.inclusive];
    else if (check.kind === "max") [max, maxInclusive] = [check.value, check.inclusive];
    else return null;
  }
  return (value) => {
    // Zod refuses NaN and, for integers, anything but a whole number; infinities fail "int".
    if (typeof value !== "number" || Number.isNaN(value)) return refused;
    if (integer && !Number.isInteger(value)) return refused;
    if (minInclusive ? value < min : value <= min) return refused;
    if (maxInclusive ? value > max : value >= max) return refused;
    return value;
  };
}

function objectCheck(schema: z.AnyZodObject): QuickCheck | null {
  const def = schema._def;
  if (def.unknownKeys !== "strip" || !(def.catchall instanceof z.ZodNever)) return null;
  const fields: [string, QuickCheck][] = [];
  for (const [key, field] of Object.entries(schema.shape as z.ZodRawShape)) {
    const check = quickCheckOf(field);
    if (!check) return null;
    fields.push([key, check]);
  }
  return (value) => {
    if (typeof value !== "object" || value === null || Array.isArray(value)) return refused;
    const record = value as Record<string, unknown>;
    const copy: Record<string, unknown> = {};
    for (const [key, check] of fields) {
      const checked = check(record[key]);
      if (checked === refused) return refused;
      // As Zod: a key left out stays out; a key given as undefined stays in.
      if (checked !== undefined || key in record) copy[key] = checked;
    }
    return copy;
  };
}

function arrayCheck(def: z.ZodArrayDef): QuickCheck | null {
  if (def.minLength || def.maxLength || def.exactLength) return null;
  const element = quickCheckOf(def.type);
  if (!element) return null;
  return (value) => {
    if (!Array.isArray(value)) return refused;
    const copy: unknown[] = new Array(value.length);
    for (let i = 0; i < value.length; i++) {
      const checked = element(value[i]);
      if (checked === refused) return refused;
      copy[i] = checked;
    }
    return copy;
  };
}

/** A plain function doing what the schema's parse does, or null where it holds parts it does not know. */
export function quickCheckOf(schema: z.ZodTypeAny): QuickCheck | null {
  if (schema instanceof z.ZodString) return stringCheck(schema._def);
  if (schema instanceof z.ZodNumber) return numberCheck(schema._def);
  if (schema instanceof z.ZodBoolean) return (value) => (typeof value === "boolean" ? value : refused);
  if (schema instanceof z.ZodLiteral) {
    const literal: unknown = schema._def.value;
    return (value) => (value === literal ? value : refused);
  }
  if (schema instanceof z.ZodEnum) {
    const options = new Set<unknown>(schema._def.values);
    return (value) => (options.has(value) ? value : refused);
  }
  if (schema instanceof z.ZodNullable || schema instanceof z.ZodOptional) {
    const inner = quickCheckOf(schema._def.innerType);
    if (!inner) return null;
    const empty = schema instanceof z.ZodNullable ? null : undefined;
    return (value) => (value === empty ? value : inner(value));
  }
  if (schema instanceof z.ZodObject) return objectCheck(schema);
  if (schema instanceof z.ZodArray) return arrayCheck(schema._def);
  return null;
}

/**
 * An array of entries checked in bulk: the same answer and the same errors as
 * z.array(entry), at a fraction of the work for long lists.
 */
export function bulkArray<T extends z.ZodTypeAny>(entry: T) {
  const full = z.array(entry);
  const quick = quickCheckOf(full);
  return z.unknown().transform((value, ctx): z.output<T>[] => {
    const checked = quick ? quick(value) : refused;
    if (checked !== refused) return checked as z.output<T>[];
    const parsed = full.safeParse(value);
    if (parsed.success) return parsed.data;
    for (const issue of parsed.error.issues) ctx.addIssue(issue);
    return z.NEVER;
  });
}
