// Every sign-in and sign-out the page makes ends with this event; the authentication
// provider then clears the caches and asks the host for the session again.

export const authChangedEvent = "tarvello:auth-changed";

export function notifyAuthChanged(): void {
  window.dispatchEvent(new CustomEvent(authChangedEvent));
}

export function subscribeAuthChanged(listener: () => void): () => void {
  window.addEventListener(authChangedEvent, listener);
  return () => window.removeEventListener(authChangedEvent, listener);
}
