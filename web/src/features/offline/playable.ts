// Stored songs reach the audio element as blob: URLs. The web view's media backend does not
// load custom-scheme URLs, while fetch does: the bytes come through the host's asset protocol
// (which serves only the offline folder) and the element plays and seeks the in-memory copy.

/** The asset-protocol URL of a file in the offline folder; the folder path may use "\" separators. */
export function offlineAssetUrl(folder: string, fileName: string): string {
  return `asset://localhost/${encodeURIComponent(`${folder.replaceAll("\\", "/")}/${fileName}`)}`;
}

/**
 * Reads a stored file through the asset protocol and answers a blob: URL that the audio
 * element can play. The caller releases it with `URL.revokeObjectURL` when the song is unloaded.
 * Rejects when the file cannot be read (removed, outside the offline folder).
 */
export async function playableBlobUrl(assetUrl: string, fetchFile: typeof fetch = fetch): Promise<string> {
  const response = await fetchFile(assetUrl);
  if (!response.ok) throw new Error(`The stored file could not be read (${response.status}).`);
  return URL.createObjectURL(await response.blob());
}
