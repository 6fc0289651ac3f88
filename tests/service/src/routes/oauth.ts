import { createHash, randomBytes } from "node:crypto";
import { json } from "../http.ts";
import { fail, parseBody, type Schema } from "../request.ts";
import type { Route } from "../router.ts";
import type { World } from "../world.ts";

// Browser sign-in (authorisation code with PKCE, S256). The identity providers are never
// contacted: the authorisation URL points at this service's own stand-in page, which sends the
// browser straight back to the client's "tarvello://auth/callback" link as the signed-in
// Test Listener. The exchange succeeds only when SHA-256 of the verifier is the challenge
// that came with the authorisation, and each code is good for one exchange.

const providers = new Set(["google", "github", "discord"]);
const listenerId = "listener@tarvello.test";
const verifierPattern = /^[A-Za-z0-9\-._~]{43,128}$/;
const challengePattern = /^[A-Za-z0-9_-]{43}$/;

interface Authorization {
  provider: string;
  state: string;
  codeChallenge: string;
  authorizeUrl: string;
}

interface OAuthRecords {
  /** By state, until the stand-in page has been visited. */
  pending: Map<string, Authorization>;
  /** By code, until exchanged. */
  codes: Map<string, { codeChallenge: string; userId: string }>;
  /** Every authorisation, newest last, for tests that play the browser. */
  issued: Authorization[];
}

const records = new WeakMap<World, OAuthRecords>();

function recordsOf(world: World): OAuthRecords {
  let found = records.get(world);
  if (!found) {
    found = { pending: new Map(), codes: new Map(), issued: [] };
    records.set(world, found);
  }
  return found;
}

/** A structural schema for one object of string fields, each checked by its pattern. */
function stringFields<T extends Record<string, string>>(fields: Record<keyof T, RegExp>): Schema<T> {
  return {
    safeParse(value: unknown) {
      const record = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
      for (const [name, pattern] of Object.entries(fields) as [string, RegExp][]) {
        const field = record[name];
        if (typeof field !== "string" || !pattern.test(field)) {
          return { success: false, error: { issues: [{ path: [name], message: "invalid" }] } };
        }
      }
      return { success: true, data: Object.fromEntries(Object.keys(fields).map((name) => [name, record[name]])) as T };
    },
  };
}

const AuthorizeBody = stringFields<{ codeChallenge: string }>({ codeChallenge: challengePattern });
const ExchangeBody = stringFields<{ code: string; codeVerifier: string }>({ code: /^.+$/, codeVerifier: verifierPattern });

function s256(verifier: string): string {
  return createHash("sha256").update(verifier, "ascii").digest("base64url");
}

function callbackLink(query: Record<string, string>): string {
  return `tarvello://auth/callback?${new URLSearchParams(query).toString()}`;
}

export const oauthRoutes: Route[] = [
  {
    method: "POST",
    path: "/api/v1/auth/oauth/:provider/authorize",
    auth: false,
    handle: ({ world, params, body, origin }) => {
      if (!providers.has(params.provider)) fail(404, "not_found", "That sign-in method is not available.");
      const { codeChallenge } = parseBody(AuthorizeBody, body);
      const state = `st_${randomBytes(18).toString("base64url")}`;
      const authorizeUrl = `${origin}/__oauth/${params.provider}/authorize?state=${state}`;
      const authorization = { provider: params.provider, state, codeChallenge, authorizeUrl };
      const own = recordsOf(world);
      own.pending.set(state, authorization);
      own.issued.push(authorization);
      return json({ authorizeUrl, state });
    },
  },
  {
    // The identity provider's page as the browser sees it: "deny" plays a user who refuses.
    method: "GET",
    path: "/__oauth/:provider/authorize",
    auth: false,
    handle: ({ world, params, query }) => {
      const own = recordsOf(world);
      const state = query.get("state") ?? "";
      const authorization = own.pending.get(state);
      if (!authorization || authorization.provider !== params.provider) fail(400, "invalid_request", "This sign-in link is not valid.");
      own.pending.delete(state);
      if (query.has("deny")) return { status: 302, headers: { location: callbackLink({ error: "unauthenticated", state }) } };
      const user = world.userByEmail(listenerId);
      if (!user) fail(500, "internal", "The test listener is missing.");
      const code = `code_${randomBytes(18).toString("base64url")}`;
      own.codes.set(code, { codeChallenge: authorization.codeChallenge, userId: user.seed.id });
      return { status: 302, headers: { location: callbackLink({ code, state }) } };
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/oauth/exchange",
    auth: false,
    handle: ({ world, body }) => {
      const { code, codeVerifier } = parseBody(ExchangeBody, body);
      const own = recordsOf(world);
      const grant = own.codes.get(code);
      if (!grant) fail(400, "invalid_grant", "That sign-in code is not valid.");
      own.codes.delete(code);
      if (s256(codeVerifier) !== grant.codeChallenge) fail(400, "invalid_grant", "That sign-in could not be verified.");
      return json(world.issueTokens(grant.userId));
    },
  },
  {
    method: "GET",
    path: "/__test/oauth",
    auth: false,
    handle: ({ world }) => json({ authorizations: recordsOf(world).issued }),
  },
];
