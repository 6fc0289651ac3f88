export { accountRoutes } from "./routes";
export { handleProblem, normaliseHandle, passwordMinLength, reservedHandles } from "./handles";
