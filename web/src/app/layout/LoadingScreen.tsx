/** The full-window loading view: the same mark on the same background as the pre-painted splash. */
export function LoadingScreen() {
  return (
    <div role="status" aria-label="Loading" className="flex h-full min-h-screen w-full items-center justify-center bg-base">
      <img src="/marketing/tarvello-icon.png" alt="" width={72} height={72} />
    </div>
  );
}
