// A websocket client for tests that run outside a browser: it speaks to the service as the
// page does (its origin, its subprotocols), with the browser's event handler properties.
import { WebSocket } from "ws";

export function openServiceSocket(url: string, protocols: string[], origin = "app://localhost"): WebSocket {
  return new WebSocket(url, protocols, { origin });
}
