export { browseRoutes } from "./routes";
