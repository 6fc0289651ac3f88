// The test service's seeded accounts, and signing a client in as one of them.
import type { TarvelloClient } from "./client.ts";
import { inPage, reloadPage, untilInPage } from "./page.ts";
import { servicePort } from "./service.ts";

export interface Account {
  email: string;
  password: string;
}

export const accounts = {
  listener: { email: "listener@tarvello.test", password: "Listener-Pass-2024" },
  ada: { email: "ada@tarvello.test", password: "Ada-Friend-Pass-2024" },
  ben: { email: "ben@tarvello.test", password: "Ben-Friend-Pass-2024" },
} satisfies Record<string, Account>;

/** A page expression: the signed-in shell shows its player bar, and the player store is there. */
export const signedInShell = `!!(document.querySelector('button[aria-label="Connect to a device"]') && window.__tarvelloPlayer)`;

/**
 * Signs in through the host and loads the page again, as a start with a kept session does;
 * waits until the signed-in shell shows its player bar. Answers the access token the host handed out.
 */
export async function signIn(client: TarvelloClient, account: Account): Promise<string> {
  await untilInPage(client, "!!window.__TARVELLO_IPC__", "the page's bridge to the host");
  const signedIn = await inPage<{ signedIn: boolean; accessToken: string }>(
    client,
    `const status = await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(account)});
     return { signedIn: status.signedIn === true, accessToken: String(status.accessToken ?? "") };`,
  );
  if (!signedIn.signedIn) throw new Error(`${account.email} could not sign in`);
  await reloadPage(client);
  await untilInPage(client, signedInShell, `${account.email}'s signed-in shell`);
  return signedIn.accessToken;
}

/**
 * Signs out as the page's own "Log out" does: the host ends the session and the page is told,
 * so it forgets the account's server data (the start-up record among it). A sign-out the page
 * is not told of leaves that record behind: the next page load shows the old account for as
 * long as the host takes to name the new one, then loads again.
 */
export async function signOut(client: TarvelloClient): Promise<void> {
  await inPage(client, `await window.__TARVELLO_IPC__.invoke("auth_logout", {}); window.dispatchEvent(new CustomEvent("tarvello:auth-changed")); return null;`);
  await untilInPage(client, `!!document.querySelector('input[name="email"]')`, "the sign-in form");
}

const serviceUrl = `http://127.0.0.1:${servicePort}`;

/** Calls the test service directly (outside any client) as `token`'s user; answers the parsed body. */
export async function serviceCall<T>(token: string | null, method: string, path: string, body?: unknown): Promise<T> {
  const answer = await fetch(`${serviceUrl}${path}`, {
    method,
    headers: { ...(token ? { authorization: `Bearer ${token}` } : {}), ...(body === undefined ? {} : { "content-type": "application/json" }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${method} ${path} answered ${answer.status}: ${text}`);
  return (text ? JSON.parse(text) : null) as T;
}

/** Signs in at the test service directly, as another device of the account would; answers its access token. */
export async function serviceToken(account: Account): Promise<string> {
  return (await serviceCall<{ accessToken: string }>(null, "POST", "/api/v1/auth/login", account)).accessToken;
}

export interface RecordedSocket {
  userId: string;
  deviceId: string | null;
  jamSessionId: string | null;
  open: boolean;
  received: { type?: string }[];
}

/** The test service's websockets, each with the frames it received. */
export async function recordedSockets(): Promise<RecordedSocket[]> {
  return (await serviceCall<{ sockets: RecordedSocket[] }>(null, "GET", "/__test/ws")).sockets;
}

/** Injects a websocket fault at the test service; answers how many sockets it touched. */
export async function socketFault(action: Record<string, unknown>): Promise<number> {
  return (await serviceCall<{ sockets: number }>(null, "POST", "/__test/ws", action)).sockets;
}
