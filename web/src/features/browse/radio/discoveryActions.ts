// The discovery actions: loaded on first use, each wraps one request of the service.
import { apiEndpoints } from "@/api";
import type { RadioSeedType, RadioStation, RadioTune, RecommendationPrefs, RecommendationPrefsPatch, Track } from "@/api/contracts";

export const radioExcludeCap = 300;

export interface StationWithTracks {
  station: RadioStation;
  tracks: Track[];
}

export async function startRadioAction(seedType: RadioSeedType, seedId: string, tune?: RadioTune): Promise<StationWithTracks | null> {
  const result = await apiEndpoints.startRadioStation(seedType, seedId, tune);
  return result.ok ? result.value : null;
}

export async function nextRadioAction(stationId: string, exclude: readonly string[], limit: number): Promise<StationWithTracks | null> {
  const result = await apiEndpoints.fetchRadioNext(stationId, exclude.slice(0, radioExcludeCap), limit);
  return result.ok ? result.value : null;
}

export async function retuneRadioAction(stationId: string, tune: RadioTune): Promise<RadioStation | null> {
  const result = await apiEndpoints.retuneRadioStation(stationId, tune);
  return result.ok ? result.value.station : null;
}

export async function radioStationsAction(): Promise<RadioStation[]> {
  const result = await apiEndpoints.fetchRadioStations();
  if (!result.ok) throw new Error("request_failed");
  return result.value.stations;
}

export async function deleteRadioStationAction(stationId: string): Promise<boolean> {
  const result = await apiEndpoints.deleteRadioStation(stationId);
  return result.ok && result.value.deleted;
}

export async function recommendationPrefsAction(): Promise<RecommendationPrefs> {
  const result = await apiEndpoints.fetchRecommendationPrefs();
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}

export async function updateRecommendationPrefsAction(patch: RecommendationPrefsPatch): Promise<RecommendationPrefs> {
  const result = await apiEndpoints.updateRecommendationPrefs(patch);
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}

export async function playlistDnaAction(playlistId: string) {
  const result = await apiEndpoints.fetchPlaylistDna(playlistId);
  return result.ok ? result.value : null;
}
