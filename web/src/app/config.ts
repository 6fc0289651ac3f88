// Service addresses are fixed when the page is built (the host build hands its own
// settings over as VITE_* variables); nothing here can change at run time.

function origin(value: string | undefined, fallback: string): string {
  const chosen = value && value.trim() !== "" ? value.trim() : fallback;
  return chosen.replace(/\/+$/, "");
}

export const serviceOrigin = origin(import.meta.env.VITE_SERVICE_ORIGIN, "https://tarvello.example");
export const wsOrigin = origin(import.meta.env.VITE_WS_ORIGIN, "wss://tarvello.example");
export const mediaHost = origin(import.meta.env.VITE_MEDIA_HOST, "https://media.tarvello.example");
