export { insightsRoutes } from "./routes";
