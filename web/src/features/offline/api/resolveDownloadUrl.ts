// Where a song is downloaded from: the service names its sources for offline use.
import { apiEndpoints, bareTrackId, bestDownloadUrl, type ApiResult } from "@/api";
import type { SongsResponse } from "@/api/contracts";
import { DownloadError } from "../offlineIndex";

export type FetchOfflineSource = (id: string) => Promise<ApiResult<SongsResponse>>;

export const noSourceMessage = "No source to download this song from.";

export function createDownloadUrlResolver(fetchSource: FetchOfflineSource = apiEndpoints.fetchOfflineSource) {
  return async function resolveDownloadUrl(trackId: string): Promise<string> {
    const result = await fetchSource(bareTrackId(trackId));
    if (!result.ok) {
      const { httpStatus, message } = result.failure;
      if (httpStatus === 403) throw new DownloadError("forbidden", "This song can't be downloaded.");
      // The session is gone (a sign-out, here or elsewhere): nothing is wrong with the song, and
      // its message would greet the next user who signs in. It waits like a song without a
      // connection, uncounted and without a message, until a sign-in lets the queue go on.
      if (httpStatus === 401) throw new DownloadError("network", message);
      throw new DownloadError(httpStatus === null ? "network" : "unavailable", message);
    }
    const first = result.value.data[0];
    const url = first?.downloadUrl?.length ? bestDownloadUrl(first) : "";
    if (url === "") throw new DownloadError("unavailable", noSourceMessage);
    return url;
  };
}

export const resolveDownloadUrl = createDownloadUrlResolver();
