// Linking outside accounts (Discord, Spotify) from the desktop application. Authorisation
// happens in the system browser under PKCE: the page keeps the verifier in memory, the
// service binds the authorisation to its challenge, and the browser comes back through a
// "tarvello://" link that the host hands over as a connect-callback event.
import type { QueryKey } from "@tanstack/react-query";
import { z } from "zod";
import { apiEndpoints, completeSpotifyConnect, queryClient, requestSpotifyAuthorize, type ApiFailure, type ApiResult } from "@/api";
import { listen, openUrl } from "@/host";
import { notifyDesktop, useUIStore } from "@/features/notify";
import { accountKeys } from "../api/keys";

export const connectCallbackEvent = "tarvello://connect-callback";
export const connectCallbackWaitMs = 300_000;

export type ConnectProvider = "discord" | "spotify";

export const ConnectCallbackPayload = z.object({
  provider: z.string(),
  query: z.array(z.tuple([z.string(), z.string()])),
});
export type ConnectCallbackPayload = z.infer<typeof ConnectCallbackPayload>;

export type ConnectResult = { kind: "connected" } | { kind: "cancelled" } | { kind: "failed"; message: string };

export const connectErrorMessages: Readonly<Record<string, string>> = {
  not_configured: "That connection isn't available right now.",
  denied: "The connection was cancelled.",
  insufficient_scope: "Permission was not granted. Connect again and approve every requested permission.",
  provider_error: "The provider could not complete the connection. Try again.",
  invalid_state: "That connection expired. Start again from here.",
  already_linked: "That account is already connected to another Tarvello account.",
  rate_limited: "Too many connection attempts. Wait a few minutes and try again.",
  authorization_expired: "The authorization expired. Try again.",
  account_not_allowed: "Spotify hasn't enabled Tarvello for this Spotify account yet.",
  connect_failed: "We could not finish the connection. Try again shortly.",
};

const messageOf = (code: string) => (Object.hasOwn(connectErrorMessages, code) ? connectErrorMessages[code] : connectErrorMessages.connect_failed);

/** The code a refusal is reported by: the reason in its details when it names one. */
function failureCode(failure: ApiFailure): string {
  const reason = failure.details?.reason;
  return typeof reason === "string" && reason !== "" ? reason : failure.code;
}

const failed = (code: string): ConnectResult => ({ kind: "failed", message: messageOf(code) });

/** The callback's query as parameters; for a repeated name the first value counts. */
export function callbackParams(query: readonly (readonly [string, string])[]): URLSearchParams {
  const params = new URLSearchParams();
  for (const [name, value] of query) if (!params.has(name)) params.set(name, value);
  return params;
}

const verifierAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
export const pkceVerifierLength = 64;

/**
 * A PKCE verifier of 64 characters, each alphabet character equally likely: bytes at or above
 * the largest multiple of the alphabet's size are drawn again rather than folded in.
 */
export function createPkceVerifier(random: (bytes: Uint8Array) => void = (bytes) => crypto.getRandomValues(bytes)): string {
  const limit = Math.floor(256 / verifierAlphabet.length) * verifierAlphabet.length;
  let verifier = "";
  while (verifier.length < pkceVerifierLength) {
    const bytes = new Uint8Array(pkceVerifierLength);
    random(bytes);
    for (const byte of bytes) {
      if (byte >= limit) continue;
      verifier += verifierAlphabet[byte % verifierAlphabet.length];
      if (verifier.length === pkceVerifierLength) break;
    }
  }
  return verifier;
}

/** The S256 challenge of a verifier: base64url of its SHA-256, without padding. */
export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier)));
  let binary = "";
  for (const byte of digest) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/**
 * Waits for the provider's callback: its parameters, or null when none came within the wait.
 * Callbacks of another provider, and those `accept` turns down, are ignored. The listener is
 * gone once the wait settles.
 */
export function waitForConnectCallback(
  provider: ConnectProvider,
  accept: (params: URLSearchParams) => boolean = () => true,
): Promise<URLSearchParams | null> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let stop: (() => void) | null = null;
    const settle = (answer: URLSearchParams | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      stop?.();
      resolve(answer);
    };
    const timer = setTimeout(() => settle(null), connectCallbackWaitMs);
    listen(connectCallbackEvent, ConnectCallbackPayload, (payload) => {
      if (payload.provider !== provider) return;
      const params = callbackParams(payload.query);
      if (accept(params)) settle(params);
    }).then(
      (remove) => {
        if (settled) remove();
        else stop = remove;
      },
      (error: unknown) => {
        settled = true;
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

interface ConnectFlow {
  provider: ConnectProvider;
  authorize(challenge: string): Promise<ApiResult<{ authorizeUrl: string; state: string }>>;
  complete(handoff: string, verifier: string): Promise<ApiResult<unknown>>;
  notice: { title: string; body: string };
}

async function runConnectFlow(flow: ConnectFlow): Promise<ConnectResult> {
  const verifier = createPkceVerifier();
  const started = await flow.authorize(await pkceChallenge(verifier));
  if (!started.ok) return failed(failureCode(started.failure));
  const { authorizeUrl, state } = started.value;
  // Any program can open a "tarvello://" link: a callback without this run's state (none, or
  // another run's) neither ends nor answers the wait, so a forged or stale link cannot cut the
  // user's flow short.
  const waiting = waitForConnectCallback(flow.provider, (params) => params.get("state") === state);
  // The wait outlives a browser that failed to open; its end is of no interest then.
  waiting.catch(() => undefined);
  await openUrl(authorizeUrl);
  const callback = await waiting;
  if (callback === null) return { kind: "cancelled" };
  const error = callback.get(`${flow.provider}_error`);
  if (error !== null) return failed(error);
  const handoff = callback.get("handoff");
  if (handoff === null) return failed("invalid_state");
  const completed = await flow.complete(handoff, verifier);
  if (!completed.ok) return failed(failureCode(completed.failure));
  void notifyDesktop(flow.notice.title, flow.notice.body);
  return { kind: "connected" };
}

export const connectDiscord = () =>
  runConnectFlow({
    provider: "discord",
    authorize: (challenge) => apiEndpoints.startDiscordConnect(challenge),
    complete: (handoff, verifier) => apiEndpoints.completeDiscordConnect(handoff, verifier),
    notice: { title: "Discord connected", body: "Tarvello can now show what you are listening to." },
  });

export const connectSpotify = () =>
  runConnectFlow({
    provider: "spotify",
    authorize: (challenge) => requestSpotifyAuthorize(challenge),
    complete: (handoff, verifier) => completeSpotifyConnect(handoff, verifier),
    notice: { title: "Spotify connected", body: "Pick the playlists you want to import." },
  });

/**
 * Runs a connection flow and reports it: failures as toasts, success by marking the read that
 * shows the connection (`changed`). Started from a button, it runs on outside the screen's life.
 */
export async function runConnectAction(action: () => Promise<ConnectResult>, fallbackMessage: string, changed: QueryKey): Promise<void> {
  let result: ConnectResult;
  try {
    result = await action();
  } catch {
    result = { kind: "failed", message: fallbackMessage };
  }
  if (result.kind === "failed") useUIStore.getState().showToast(result.message, "error");
  else if (result.kind === "connected") await queryClient.invalidateQueries({ queryKey: changed });
}

export const startDiscordConnection = () => runConnectAction(connectDiscord, "We couldn't connect Discord. Try again shortly.", accountKeys.discord());
export const startSpotifyConnection = () =>
  runConnectAction(connectSpotify, "We couldn't connect Spotify. Try again shortly.", accountKeys.importOverview());
