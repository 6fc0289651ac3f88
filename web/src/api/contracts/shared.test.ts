// @vitest-environment node
import { describe } from "vitest";
import { ApiErrorBody, OkResponse, SmartFolderDimension, Track } from "./shared.ts";
import { runSchemaCases, sampleTrack, withKeys } from "@/testing/schemaCases";

describe("Track", () => {
  runSchemaCases([
    { name: "a plain track, without encodedTrack", schema: Track, value: sampleTrack, accepts: true, result: sampleTrack },
    {
      name: "extra keys are dropped",
      schema: Track,
      value: { ...sampleTrack, popularity: 42, lyrics: "la" },
      accepts: true,
      result: sampleTrack,
    },
    {
      name: "a null encodedTrack keeps its key",
      schema: Track,
      value: { ...sampleTrack, encodedTrack: null, isrc: "GBABC2400001" },
      accepts: true,
      result: { ...sampleTrack, encodedTrack: null, isrc: "GBABC2400001" },
    },
    { name: "an empty id", schema: Track, value: { ...sampleTrack, id: "" }, accepts: false },
    { name: "a fractional duration", schema: Track, value: { ...sampleTrack, durationMs: 1.5 }, accepts: false },
    { name: "a negative duration", schema: Track, value: { ...sampleTrack, durationMs: -1 }, accepts: false },
    { name: "albumId missing (nullable, not optional)", schema: Track, value: withKeys(sampleTrack, { albumId: undefined }), accepts: false },
    { name: "an artist without a name", schema: Track, value: { ...sampleTrack, artists: [{ id: "a" }] }, accepts: false },
  ]);
});

describe("ok and error answers", () => {
  runSchemaCases([
    { name: "ok true", schema: OkResponse, value: { ok: true }, accepts: true },
    { name: "ok false is a mismatch", schema: OkResponse, value: { ok: false }, accepts: false },
    { name: "ok missing", schema: OkResponse, value: {}, accepts: false },
    {
      name: "an error with details and a wait",
      schema: ApiErrorBody,
      value: { error: { code: "rate_limited", message: "Slow down.", retryAfterSeconds: 5, details: { reason: "x", n: 2 } } },
      accepts: true,
    },
    {
      name: "an error whose details hold a boolean",
      schema: ApiErrorBody,
      value: { error: { code: "x", message: "y", details: { flag: true } } },
      accepts: false,
    },
    { name: "an error without a message", schema: ApiErrorBody, value: { error: { code: "x" } }, accepts: false },
    { name: "a smart-folder dimension", schema: SmartFolderDimension, value: "mood", accepts: true },
    { name: "an unknown smart-folder dimension", schema: SmartFolderDimension, value: "decade", accepts: false },
  ]);
});
