export { accountRoutes } from "./routes";
export { handleProblem, normaliseHandle, passwordMinLength, reservedHandles } from "./handles";
export { acceptedImageTypes, imageUploadSlots, maxUploadBytes } from "./uploads";
