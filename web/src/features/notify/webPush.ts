// Push messages need a service worker, which the desktop page does not register: push
// support answers "unsupported" here, so there is no subscription to refresh or remove.

export type WebPushSupport = "unsupported";

export function webPushSupport(): WebPushSupport {
  return "unsupported";
}

/** Removes the push subscription; on the desktop there is none, so it returns at once. */
export async function unsubscribeWebPush(): Promise<void> {}

/** Placed in the main area; keeps the push subscription fresh where push is supported. */
export function useWebPush(): null {
  return null;
}
