/** The realtime wiring of the signed-in application (shared sessions, devices, presence); nothing to run yet. */
export function useRealtimeConnections(): null {
  return null;
}
