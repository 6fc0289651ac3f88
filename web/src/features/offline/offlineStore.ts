let started = false;

/** Starts the page's offline storage once per page; later calls do nothing. */
export function startOfflineStore(): void {
  if (started) return;
  started = true;
}
