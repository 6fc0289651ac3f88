import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from "react";
import type { UserPreferences } from "@/api/contracts";
import { getCrossfadeEngine } from "./sound/crossfadeEngine";
import { handlePlayRejection, startAudioSession, type AudioEngine, type AudioSession } from "./audio/audioSession";

export interface AudioEngineHandle {
  getEngine(): AudioEngine;
  /** Starts the active element; a refusal is reported to the player. */
  requestPlay(): Promise<void>;
  /** Creates or resumes the audio context; call it inside the user's gesture. */
  ensureContext(): Promise<void>;
}

// Exported for tests that hand the controls an engine of their own.
export const AudioEngineContext = createContext<AudioEngineHandle | null>(null);

export function useAudioEngine(): AudioEngineHandle {
  const handle = useContext(AudioEngineContext);
  if (!handle) throw new Error("useAudioEngine must be used inside AudioProvider");
  return handle;
}

export interface AudioProviderProps {
  children?: ReactNode;
  initialPreferences?: UserPreferences;
  /** Whether a restored queue starts by itself once loaded (the shell passes false). */
  playOnRestore?: boolean;
  /** The engine to drive; the page's one engine by default. */
  engine?: AudioEngine;
}

/** Plays the player store's current track through the page's engine, for the signed-in application. */
export function AudioProvider({ children, initialPreferences, playOnRestore = true, engine }: AudioProviderProps) {
  // Applied once, at mount: later preference changes reach the store from the screens that make them.
  const startOptions = useRef({ initialPreferences, playOnRestore, engine: engine ?? getCrossfadeEngine() });
  const session = useRef<AudioSession | null>(null);

  useEffect(() => {
    const started = startAudioSession(startOptions.current);
    session.current = started;
    return () => {
      started.stop();
      if (session.current === started) session.current = null;
    };
  }, []);

  const handle = useMemo<AudioEngineHandle>(() => {
    const current = startOptions.current.engine;
    return {
      getEngine: () => current,
      requestPlay: async () => {
        if (session.current) return session.current.requestPlay();
        await current.play().catch((error: unknown) => handlePlayRejection(current.getActiveAudio(), error));
      },
      ensureContext: () => current.ensureContext(),
    };
  }, []);

  return <AudioEngineContext.Provider value={handle}>{children}</AudioEngineContext.Provider>;
}
