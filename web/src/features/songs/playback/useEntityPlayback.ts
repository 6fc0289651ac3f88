import { useCallback, useRef, useState } from "react";
import type { TrackView } from "@/api";
import { entityContextTypes } from "./contextTypes";
import { entityPlayMessages, messageFor, playbackUnavailableMessage } from "./messages";
import { canControl, getPlayer, usePlayer, type PlayerControls } from "./player";
import { resolveEntityTracks, type EntityKind } from "./resolvers";
import { playInContext, playOrder } from "./start";


export function isEntityContext(state: Pick<PlayerControls, "context">, kind: EntityKind, entityId: string): boolean {
  const context = state.context;
  if (!context || context.type !== entityContextTypes[kind]) return false;
  return kind === "liked" || context.id === entityId;
}

/** Plays or pauses a whole album, artist, playlist, genre or the liked songs. */
export function useEntityPlayback(kind: EntityKind, entityId: string, preloadedTracks?: TrackView[] | null, label?: string | null) {
  const isCurrentContext = usePlayer((state) => isEntityContext(state, kind, entityId));
  const isPlaying = usePlayer((state) => state.isPlaying) && isCurrentContext;
  const [isLoading, setIsLoading] = useState(false);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const busy = useRef(false);

  const start = useCallback(
    (tracks: TrackView[], contextLabel: string | null) => {
      if (tracks.length === 0) {
        setErrorMessage(messageFor(entityPlayMessages, "empty"));
        return;
      }
      const order = playOrder(tracks, getPlayer().shuffle !== "off");
      playInContext(order, {
        type: entityContextTypes[kind],
        id: kind === "liked" ? null : entityId,
        label: contextLabel,
      });
    },
    [kind, entityId],
  );

  const toggle = useCallback(async () => {
    const player = getPlayer();
    if (busy.current || !canControl(player)) return;
    if (isEntityContext(player, kind, entityId)) {
      if (player.isPlaying) player.pause();
      else player.resume();
      return;
    }
    if ((preloadedTracks && preloadedTracks.length > 0) || kind === "liked") {
      setErrorMessage(null);
      start(preloadedTracks ?? [], label ?? null);
      return;
    }
    busy.current = true;
    setIsLoading(true);
    setErrorMessage(null);
    try {
      const resolved = await resolveEntityTracks(kind, entityId);
      if (resolved.ok) start(resolved.tracks, resolved.label);
      else setErrorMessage(messageFor(entityPlayMessages, resolved.reason));
    } catch {
      setErrorMessage(playbackUnavailableMessage);
    } finally {
      busy.current = false;
      setIsLoading(false);
    }
  }, [kind, entityId, preloadedTracks, label, start]);

  return { isLoading, isCurrentContext, isPlaying, errorMessage, toggle };
}
