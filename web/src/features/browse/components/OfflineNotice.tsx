import { WifiOff } from "lucide-react";

export function OfflineNotice({ children }: { children: string }) {
  return (
    <p role="status" className="flex items-center gap-2 rounded-xl bg-white/6 px-4 py-3 text-sm text-textMuted">
      <WifiOff aria-hidden className="size-4 shrink-0" />
      {children}
    </p>
  );
}
