import { Loader2 } from "lucide-react";

export function StartListeningButton({ disabled, pending }: { disabled: boolean; pending: boolean }) {
  return (
    <button
      type="submit"
      disabled={disabled || pending}
      className="inline-flex items-center gap-2 rounded-full bg-brandBright px-6 py-2.5 text-sm font-bold text-[#000] outline-none focus-visible:ring-2 focus-visible:ring-white disabled:opacity-50"
    >
      {pending ? (
        <>
          <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />
          Saving
        </>
      ) : (
        "Start listening"
      )}
    </button>
  );
}
