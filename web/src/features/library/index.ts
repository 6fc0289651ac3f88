export { libraryRoutes } from "./routes";
export { formatDuration, TrackRow } from "./components/TrackRow";
export type { TrackRowContext, TrackRowProps } from "./components/TrackRow";
