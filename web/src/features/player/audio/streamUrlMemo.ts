// Stream URLs of the songs loaded or preloaded lately, by bare id, oldest first: a song
// played again (previous, a repeat) asks the service nothing, and a long session keeps
// only the newest few.

/** How many songs' stream URLs the provider keeps for playing them again. */
export const rememberedStreamUrls = 50;

export interface StreamUrlMemo {
  /** The remembered URL, now counted as the newest. */
  recall(bareId: string): string | undefined;
  remember(bareId: string, url: string): void;
  forget(bareId: string): void;
}

export function createStreamUrlMemo(): StreamUrlMemo {
  const urlMemo = new Map<string, string>();
  const remember = (bareId: string, url: string) => {
    urlMemo.delete(bareId);
    urlMemo.set(bareId, url);
    if (urlMemo.size > rememberedStreamUrls) urlMemo.delete(urlMemo.keys().next().value as string);
  };
  return {
    recall(bareId) {
      const url = urlMemo.get(bareId);
      if (url !== undefined) remember(bareId, url);
      return url;
    },
    remember,
    forget(bareId) {
      urlMemo.delete(bareId);
    },
  };
}
