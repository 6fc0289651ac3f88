export { AudioProvider } from "./AudioProvider";
export { startMediaSessionBridge } from "./mediaSession";
export { MiniPlayerView, useMiniPlayer } from "./miniPlayer";
export { usePlayerStore } from "./playerStore";
export type { NowPlayingTrack, PlayerState, PlayerStatus } from "./playerStore";
export { playerRoutes } from "./routes";
export {
  applyPresetToEffects,
  builtInPresets,
  cleanPresetName,
  defaultAudioEffects,
  effectLimits,
  equalizerFrequencies,
  equalizerResponse,
  logFrequencies,
  loudnessTargets,
  sanitizeAudioEffects,
  sanitizeEffectsSettings,
} from "./audioEffects";
export type { AudioEffects, AudioEffectsSettings, EqualizerBand, EqualizerPreset, LoudnessTarget, SoundProfile, SpatialMode } from "./audioEffects";
export { audioEffectsStorageKey, createAudioEffectsStore, syncAudioEffectsWithAccount, useAudioEffectsStore } from "./audioEffectsStore";
export type { AudioEffectsStore } from "./audioEffectsStore";
export { CrossfadeEngine, getCrossfadeEngine } from "./sound/crossfadeEngine";
export type { EngineNode } from "./sound/crossfadeEngine";
export { defaultEngineSound, EffectsChain, makeReverbImpulse } from "./sound/effectsChain";
export type { EngineSound } from "./sound/effectsChain";
