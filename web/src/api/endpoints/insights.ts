// Listening insights: capsules, the archive, the taste profile and the time machine.
import {
  ArchiveDay,
  ArchiveMonth,
  CapsuleMonthsResponse,
  CapsuleResponse,
  DnaEvolutionResponse,
  PlaylistDnaResponse,
  TimeMachineResponse,
  type TimeMachineGranularity,
} from "../contracts";
import { apiPath, call, queryPart } from "./call";

export const fetchCapsule = (periodKey: string) => call(apiPath`/api/v1/capsule/${periodKey}`, CapsuleResponse);

export const fetchCapsuleMonths = () => call("/api/v1/capsule/months", CapsuleMonthsResponse);

export const fetchArchiveMonth = (month: string | null) =>
  call(month === null ? "/api/v1/archive" : `/api/v1/archive?month=${queryPart(month)}`, ArchiveMonth);

export const fetchArchiveDay = (date: string) => call(`/api/v1/archive/day?date=${queryPart(date)}`, ArchiveDay);

export const fetchDnaEvolution = () => call("/api/v1/dna/evolution", DnaEvolutionResponse);

/** `today` is the caller's local date (YYYY-MM-DD); it is always sent. */
export function fetchTimeMachine(granularity: TimeMachineGranularity, date: string | null, today: string) {
  const datePart = date === null ? "" : `&date=${queryPart(date)}`;
  return call(
    `/api/v1/time-machine?granularity=${queryPart(granularity)}${datePart}&today=${queryPart(today)}`,
    TimeMachineResponse,
  );
}

export const fetchPlaylistDna = (id: string) => call(apiPath`/api/v1/playlist-dna/${id}`, PlaylistDnaResponse);
