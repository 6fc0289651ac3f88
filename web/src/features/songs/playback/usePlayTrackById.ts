import { useCallback, useRef, useState } from "react";
import { messageFor, playbackUnavailableMessage, playErrorMessages } from "./messages";
import { canControl, getPlayer, prefetchStreamUrl, type PlaybackContext } from "./player";
import { bareId, resolveEntityTracks, resolveTrackById } from "./resolvers";
import { nextStart, playInContext } from "./start";

export type CatalogEntityType = "track" | "album" | "playlist";

/** Plays a song, album or playlist known only by its id. */
export function usePlayTrackById() {
  const [isLoading, setIsLoading] = useState(false);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const busy = useRef(false);

  const play = useCallback(async (id: string, context?: PlaybackContext, entityType?: CatalogEntityType) => {
    if (busy.current || !canControl(getPlayer())) return;
    busy.current = true;
    setIsLoading(true);
    setErrorMessage(null);
    try {
      if (entityType === "album" || entityType === "playlist") {
        const bare = bareId(id);
        const resolved = await resolveEntityTracks(entityType, bare);
        if (!resolved.ok) {
          setErrorMessage(messageFor(playErrorMessages, resolved.reason));
          return;
        }
        playInContext(resolved.tracks, { type: entityType, id: bare, label: resolved.label });
        return;
      }
      prefetchStreamUrl(id);
      const resolved = await resolveTrackById(id);
      if (!resolved.ok) {
        setErrorMessage(messageFor(playErrorMessages, resolved.reason));
        return;
      }
      nextStart();
      if (context) getPlayer().playTrack(resolved.track, { context });
      else getPlayer().playTrack(resolved.track);
    } catch {
      setErrorMessage(playbackUnavailableMessage);
    } finally {
      busy.current = false;
      setIsLoading(false);
    }
  }, []);

  return { isLoading, errorMessage, play };
}
