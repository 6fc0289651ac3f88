// Building blocks of the endpoint functions. Every path parameter and every query part an
// endpoint writes itself is URI-component encoded, so a value can never add a segment or
// a parameter; "." and ".." (which a URL resolver would fold into another endpoint's path)
// and empty segments are refused before anything is sent.
import type { z } from "zod";
import { apiClient } from "../apiClient";
import { apiFailure, type ApiFailure, type ApiResult, type RequestOptions } from "../client";
import { sendChange } from "../pageChanges";

export const invalidRequestFailure = (): ApiFailure => apiFailure("invalid_request", "That request is not valid.");

/** A path whose interpolated parts are single, encoded segments; null when a part is unsafe. */
export function apiPath(strings: TemplateStringsArray, ...parts: (string | number)[]): string | null {
  let path = strings[0] ?? "";
  for (const [index, part] of parts.entries()) {
    const text = String(part);
    if (text === "" || text === "." || text === "..") return null;
    path += encodeURIComponent(text) + (strings[index + 1] ?? "");
  }
  return path;
}

/** One value of a query that an endpoint writes into its path itself. */
export function queryPart(value: string | number): string {
  return encodeURIComponent(String(value));
}

export type CallOptions = Omit<RequestOptions<undefined>, "path" | "schema"> & {
  /**
   * What the request changes for the user, as a notice would name it ("a follow"): a change of
   * the user's own is noted until it is answered (see the page's changes). Requests the page
   * makes on its own name none.
   */
  change?: string;
};

/** One request of the page's client; an unsafe path fails without sending anything. */
export function call<S extends z.ZodTypeAny>(
  path: string | null,
  schema: S,
  options: CallOptions = {},
): Promise<ApiResult<z.output<S>>> {
  if (path === null) return Promise.resolve({ ok: false, failure: invalidRequestFailure() });
  const { change, ...request } = options;
  if (change === undefined) return apiClient().request({ ...request, path, schema });
  return sendChange(change, () => apiClient().request({ ...request, path, schema, userChange: true }));
}
