// Service addresses are fixed when the page is built (the host build hands its own
// settings over as VITE_* variables); nothing here can change at run time.
import { z } from "zod";

// A setting left out or blank takes its default; a trailing "/" is dropped.
const origin = (fallback: string) =>
  z
    .string()
    .optional()
    .transform((value) => (value && value.trim() !== "" ? value.trim() : fallback).replace(/\/+$/, ""));

export const BuildSettings = z.object({
  VITE_SERVICE_ORIGIN: origin("https://tarvello.example"),
  VITE_WS_ORIGIN: origin("wss://tarvello.example"),
  VITE_MEDIA_HOST: origin("https://media.tarvello.example"),
  // Only the browser tests' build sets it: a same-origin path whose server forwards to the
  // test service, standing in for the host's "api" scheme that a browser does not have.
  VITE_TEST_API_BASE: z
    .string()
    .optional()
    .transform((value) => (value && value.trim() !== "" ? value.trim().replace(/\/+$/, "") : null)),
});

const settings = BuildSettings.parse(import.meta.env);

export const serviceOrigin = settings.VITE_SERVICE_ORIGIN;
export const wsOrigin = settings.VITE_WS_ORIGIN;
export const mediaHost = settings.VITE_MEDIA_HOST;
export const testApiBase = settings.VITE_TEST_API_BASE;

/**
 * Test builds only (the CMake test build sets the variable): test hooks are compiled in. Read
 * straight from the build's variables, so that a release build drops the hooks' code.
 */
export const testHooksEnabled = import.meta.env.VITE_TARVELLO_TEST_HOOKS === "1";
