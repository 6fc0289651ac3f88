import { originUrl } from "@/api";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";

export const linkCopiedMessage = "Link copied to clipboard";
export const linkNotCopiedMessage = "Couldn't copy the link.";

/** Copies the service's address of an in-app path; the toast waits for the clipboard's answer. */
export async function copyLink(path: string): Promise<boolean> {
  const copied = await copyToClipboard(originUrl(path));
  if (copied) useUIStore.getState().showToast(linkCopiedMessage, "success");
  else useUIStore.getState().showError(linkNotCopiedMessage);
  return copied;
}
