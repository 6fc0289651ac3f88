// What other features may use of the library.
export { formatDuration, TrackRow } from "./components/TrackRow";
export type { TrackRowContext, TrackRowProps } from "./components/TrackRow";
