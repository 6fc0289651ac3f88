import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { QueryView } from "@/design";
import { useUIStore } from "@/features/notify";
import { importOverviewQuery, useImportOverviewQuery } from "../api/importOverview";
import { useConnectCallbacks } from "../connect/useConnectCallbacks";
import { importConnectMessage } from "../import/importActions";
import { ImportView } from "../import/ImportView";

const importKey = importOverviewQuery.queryKey;
const addressParams = ["spotify_error", "spotify_connected"];

/** Takes the connection result's parameters out of the window's address, without navigating. */
function clearConnectParams() {
  const url = new URL(window.location.href);
  if (!addressParams.some((name) => url.searchParams.has(name))) return;
  for (const name of addressParams) url.searchParams.delete(name);
  window.history.replaceState(window.history.state, "", url.pathname + url.search + url.hash);
}

/**
 * Reports Spotify callbacks that did not come from the page's own flow (those carry a state and
 * that flow reports them). A callback without an error is no proof of a connection: "connected"
 * is said only once the reloaded overview says so.
 */
function useSpotifyCallbacks() {
  const queryClient = useQueryClient();
  useEffect(clearConnectParams, []);
  useConnectCallbacks("spotify", (params) => {
    if (params.has("state")) return;
    const error = params.get("spotify_error");
    void queryClient.invalidateQueries({ queryKey: importKey }).then(() => {
      clearConnectParams();
      const { showToast, showError } = useUIStore.getState();
      if (error !== null) showError(importConnectMessage(error));
      else if (queryClient.getQueryData(importKey)?.connected) showToast("Spotify connected.");
    });
  });
}

export function ImportScreen() {
  const overview = useImportOverviewQuery();
  useSpotifyCallbacks();
  return (
    <section aria-label="Import" className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-6 py-8">
      <QueryView isLoading={overview.isPending} error={overview.error} hasData={overview.data !== undefined} onRetry={() => void overview.refetch()}>
        {overview.data && <ImportView overview={overview.data} />}
      </QueryView>
    </section>
  );
}
