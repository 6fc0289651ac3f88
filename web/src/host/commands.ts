// The generic wrapper of the host's own commands. Every rejection becomes an Error whose
// message is a finished sentence for the user, and an answer the page relies on is parsed
// with its schema where it enters the page.
import type { z } from "zod";
import { invoke } from "./bridge";

export const genericCommandMessage = "Something went wrong. Try again.";

function rejectionError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  if (typeof reason === "string" && reason !== "") return new Error(reason);
  return new Error(genericCommandMessage);
}

/** Calls a host command with one argument object; a rejection arrives as an Error. */
export async function invokeCommand(name: string, args?: Record<string, unknown>): Promise<unknown> {
  try {
    return await invoke(name, args ?? {});
  } catch (reason) {
    throw rejectionError(reason);
  }
}

/** Calls a host command and parses its answer; an answer of another shape is the generic failure. */
export async function invokeParsed<S extends z.ZodTypeAny>(
  schema: S,
  name: string,
  args?: Record<string, unknown>,
): Promise<z.output<S>> {
  const parsed = schema.safeParse(await invokeCommand(name, args));
  if (!parsed.success) throw new Error(genericCommandMessage);
  return parsed.data;
}
