// PENDING: the player bar's transport, seek and volume controls once they land.
export function ViewProgress() {
  return null;
}
export function ViewTransport() {
  return null;
}
export function ViewVolume() {
  return null;
}
export function ViewDeviceChip() {
  return null;
}
