import type { ReactNode } from "react";
import { Loader2 } from "lucide-react";

/** A settings section's heading, its line and an optional busy spinner beside the heading. */
export function SectionHeading({ title, line, busy = false, id }: { title: string; line?: string; busy?: boolean; id?: string }) {
  return (
    <header className="mb-5">
      <h2 id={id} className="flex items-center gap-2 text-xl font-bold">
        {title}
        {busy && <Loader2 aria-label="Saving" className="h-4 w-4 animate-spin text-textMuted" />}
      </h2>
      {line && <p className="mt-1 text-sm text-textMuted">{line}</p>}
    </header>
  );
}

/** A label, a hint and a control on one row. */
export function SettingRow({ label, hint, children }: { label: ReactNode; hint?: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-6 py-3">
      <div className="min-w-0">
        <div className="text-sm font-semibold">{label}</div>
        {hint && <p className="mt-0.5 text-xs text-textMuted">{hint}</p>}
      </div>
      {children}
    </div>
  );
}
