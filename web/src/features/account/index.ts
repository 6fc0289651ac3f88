export { accountRoutes } from "./routes";
export { accountKeys } from "./api/keys";
export { meQuery, meStaleTimeMs, useMe, usePreferences } from "./api/me";
export { handleProblem, normaliseHandle, passwordMinLength, reservedHandles } from "./handles";
export { acceptedImageTypes, imageUploadSlots, maxUploadBytes } from "./uploads";
