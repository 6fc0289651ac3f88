import { useUIStore } from "./uiStore";

/** Draws the UI store's toast in a live region 96 px above the bottom of the window. */
export function ToastViewport() {
  const toast = useUIStore((s) => s.toast);
  const dismissToast = useUIStore((s) => s.dismissToast);
  const isError = toast?.variant === "error";
  return (
    <div
      role={isError ? "alert" : "status"}
      aria-live={isError ? "assertive" : "polite"}
      className="pointer-events-none fixed inset-x-0 bottom-24 z-[300] flex justify-center"
    >
      {toast && (
        <div
          key={toast.id}
          className={`pointer-events-auto flex items-center gap-3 rounded-lg px-4 py-3 text-sm shadow-lg ${isError ? "bg-red-600 text-white" : "bg-white text-black"}`}
        >
          <span>{toast.message}</span>
          <button type="button" aria-label="Dismiss notification" onClick={dismissToast} className="opacity-70 hover:opacity-100">
            ×
          </button>
        </div>
      )}
    </div>
  );
}
