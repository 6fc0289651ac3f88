import { Loader2 } from "lucide-react";

// The waiting and failure states shared by the playlist insights panels.

export function InsightsSpinner({ text }: { text: string }) {
  return (
    <p role="status" className="flex items-center gap-2 py-6 text-sm text-textMuted">
      <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />
      {text}
    </p>
  );
}

export function InsightsNotice({ title, text }: { title: string; text: string }) {
  return (
    <div className="py-6 text-center">
      <p className="font-bold">{title}</p>
      <p className="text-sm text-textMuted">{text}</p>
    </div>
  );
}
