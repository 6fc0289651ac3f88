export { accountRoutes } from "./routes";
// The signed-in user's record, read across the page.
export { meQuery, useMe, usePreferences } from "./api/me";
export { handleProblem, normaliseHandle, passwordMinLength, reservedHandles } from "./handles";
